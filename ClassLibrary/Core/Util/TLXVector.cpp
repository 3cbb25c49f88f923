/*
 * Raises the vector's two errors out of line, so the template header need not include stdexcept.
 */
#include "ClassLibrary/Core/Util/TLXVector.h"

#include <stdexcept>

namespace tessaline2 {
namespace stdx {

void XVectorThrowLength() { throw std::length_error("xvector<T> too long"); }
void XVectorThrowSubscript() { throw std::out_of_range("invalid xvector<T> subscript"); }

}  // namespace stdx
}  // namespace tessaline2
