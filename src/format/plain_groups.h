// Plain groups: the groups of a translated format that a write may run
// whole passes of in a loop of its own (see PlainGroup). Finding them is no
// part of the format's meaning; it only lets a write take the short way.
#pragma once

#include "format/translate.h"

namespace format {

// Marks every plain group of list (FormatItem::plain) and describes it in
// list.plain_groups.
void find_plain_groups(FormatList& list);

}  // namespace format
