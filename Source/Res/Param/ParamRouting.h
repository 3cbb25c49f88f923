// Where a parameter table goes by its type name, beyond the tables and bank managers of
// this module: the light and draw banks (kinds 0-11) belong to the draw-parameter
// manager, and tables of any other type are offered to the solo parameter manager. Both
// are reached through these narrow links, set by their owners; without a link the table
// simply stays with ParamMan.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ParamResCap;

class ParamDrawBankLink {
 public:
  virtual ~ParamDrawBankLink() {}
  // A table of kind 0-11 has been loaded; the table stays owned by ParamMan.
  virtual void AttachParamBank(tl_int32 kind, ParamResCap* table) = 0;
  // A table of kind 1-11 dies: removes it from the bank slot.
  virtual void DetachParamBank(tl_int32 slot, ParamResCap* table) = 0;
  // A light bank (kind 0) dies: removes it from the bank slot and releases the
  // resources of its rows.
  virtual void DetachLightBank(tl_int32 slot, ParamResCap* table) = 0;
};

class ParamSoloLink {
 public:
  virtual ~ParamSoloLink() {}
  // True when the table was taken (its list for that name had room).
  virtual bool RegisterTable(ParamResCap* table) = 0;
  virtual bool UnregisterTable(ParamResCap* table) = 0;
};

// The links in force (null: none).
ParamDrawBankLink* ParamGetDrawBankLink();
void ParamSetDrawBankLink(ParamDrawBankLink* link);
ParamSoloLink* ParamGetSoloLink();
void ParamSetSoloLink(ParamSoloLink* link);

}  // namespace NS_ZARN
