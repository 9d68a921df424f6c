// The process-wide list of live engines. Every entry point proves the
// handles it is given against it: an engine handle must be in the list, a
// track or item handle must be held by one of the listed engines. The list
// has its own lock; an engine found here stays valid only as long as the
// host does not destroy it meanwhile (the host's side of the contract).
#pragma once

class CEngnEditor;
class CItemBase;
class CMovieTrack;

void qmaEngnListAdd(CEngnEditor* pEngn);
// False when the engine was not listed.
bool qmaEngnListRemove(CEngnEditor* pEngn);
// The engine when the handle is a live one, else null.
CEngnEditor* qmaEngnListFind(const void* hEngine);
// The first live engine (from the head) whose movie holds the track / item;
// null when none. A null track is held by every engine (CheckMovieTrack).
CEngnEditor* qmaEngnListTrackOwner(const void* hTrack);
CEngnEditor* qmaEngnListItemOwner(const void* hItem);
int qmaEngnListCount();
