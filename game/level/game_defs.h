// The current game definition's level lists: the levels of the campaign and
// the bonus levels that behaviours and the console refer to by position.
#pragma once

template <class T> class CPZList;
class CPZString;

extern CPZList<CPZString>* g_BonusLevelList; // null until a bonus_level line was read
