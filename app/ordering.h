// Putting the records of one symbols.sel in name order.
#pragma once

#include "symbol_record.h"

// Fills ordered (already as long as working) with working's records in ascending name order
// (CompareSymbolNames), records with equal names in file order, and leaves working empty.
// Allocates nothing and cannot fail. In trace mode it works as a selection, one slot after the
// other, and writes every comparison pass as a row of the ordering table; otherwise only the
// order is visible and it sorts small keys and moves each record once, which gives the same
// records in the same order far sooner; its keys live in ordered's memory until then.
void OrderSymbolRecords(SymbolList& working, SymbolList& ordered, bool trace);
