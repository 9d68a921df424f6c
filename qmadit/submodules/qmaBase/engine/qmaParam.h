// The numbered movie and media parameters behind qma_SetMovieParam,
// qma_GetMovieParam, qma_SetMediaParam and qma_GetMediaParam. The entry
// points prove the handle first; these functions take a live engine.
#pragma once

#include "qmaCoreApi.h"

class CBaseInst;
class CEngnEditor;
class CItemBase;
class CMutexLock;

// True for a time (ms) within +/-QMA_TIME_LIMIT, the range every time that
// crosses the engine table must lie in.
inline bool qmaTimeInRange(long long llTime) { return llTime >= -QMA_TIME_LIMIT && llTime <= QMA_TIME_LIMIT; }

// Movie parameters of a live engine (every id but 15 and 336, which the entry
// point answers itself).
int qmaSetMovieParam(CEngnEditor* pEngn, int nId, int nValue, long long llValue, void* pData);
int qmaGetMovieParam(CEngnEditor* pEngn, int nId, int* pValue, long long* pllValue, void* pData);

// The movie lock of an engine (null without a movie).
CMutexLock* qmaMovieLock(CEngnEditor* pEngn);

// Moves an item of pEngn onto pTrack, a track of pTarget (the same engine or
// another live one): QMA_IPARAM_MOVE_TO_TRACK. Both movie locks are taken
// in the one global order of CAutoLockPair. Lock order: the list of live
// engines before any movie lock, so pTarget is looked up (in that list) by
// the caller before it holds a movie lock; a caller that already holds a
// movie lock holds both, taken as a pair. QMA_ERR_POINTER when the track or
// the item is not (or no longer) where it should be.
int qmaMoveToTrack(CEngnEditor* pEngn, CEngnEditor* pTarget, CItemBase* pItem, void* pTrack);

// Media parameters of an item that pEngn's movie holds. The entry point
// answers QMA_IPARAM_MOVE_TO_TRACK itself (qmaMoveToTrack). A time argument
// out of range is refused with QMA_ERR_POINTER before the item sees it: the
// long long of a set is a time for every id but the few that pack something
// else into it; a get reads it as a time only for the ids that take a time in.
int qmaSetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int nValue, long long llValue, void* pData);
int qmaGetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int* pValue, long long* pllValue, void* pData);

// Engine clock rate = nNum / llDen (media parameter 260). A zero divisor is
// refused with QMA_ERR_POINTER and the old rate kept.
int qmaSetClockRate(CBaseInst* pInst, int nNum, long long llDen);

// A width or height rounded toward zero to an even number (7 -> 6, -7 -> -6).
int qmaRoundEven(int nValue);
