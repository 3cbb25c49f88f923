/*
 * Raises xstring's two standard exceptions out of line, so its header does without <stdexcept>.
 */
#include "ClassLibrary/Core/Text/TLXString.h"

#include <stdexcept>

namespace tessaline2 {
namespace stdx {

void XStringThrowLength() { throw std::length_error("string too long"); }
void XStringThrowPosition() { throw std::out_of_range("invalid string position"); }

}  // namespace stdx
}  // namespace tessaline2
