// The numbered movie and media parameters behind qma_SetMovieParam,
// qma_GetMovieParam, qma_SetMediaParam and qma_GetMediaParam. The entry
// points prove the handle first; these functions take a live engine.
#pragma once

class CBaseInst;
class CEngnEditor;
class CItemBase;

// Movie parameters of a live engine (every id but 15 and 336, which the entry
// point answers itself).
int qmaSetMovieParam(CEngnEditor* pEngn, int nId, int nValue, long long llValue, void* pData);
int qmaGetMovieParam(CEngnEditor* pEngn, int nId, int* pValue, long long* pllValue, void* pData);

// Media parameters of an item that pEngn's movie holds.
int qmaSetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int nValue, long long llValue, void* pData);
int qmaGetMediaParam(CEngnEditor* pEngn, CItemBase* pItem, int nId, int* pValue, long long* pllValue, void* pData);

// Engine clock rate = nNum / llDen (media parameter 260). A zero divisor is
// refused with QMA_ERR_POINTER and the old rate kept.
int qmaSetClockRate(CBaseInst* pInst, int nNum, long long llDen);

// A width or height rounded toward zero to an even number (7 -> 6, -7 -> -6).
int qmaRoundEven(int nValue);
