#pragma once
// Simplified: arrays always own their memory (no FADF_AUTO/FADF_STATIC data of the caller), no VT_RECORD,
// and the lock count is for one thread at a time.
// SAFEARRAY calls. Dimensions are numbered from 1; elements of type VT_BSTR and VT_VARIANT are deep-copied
// by GetElement/PutElement and interfaces AddRef'ed.
#include "Variant.h"

//
// Element types: VT_I1..VT_UINT, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_DECIMAL, VT_VARIANT,
// VT_UNKNOWN, VT_DISPATCH and VT_ERROR; any other type, or no dimension, gives no array (null).
// Memory holds the elements with dimension 1 varying fastest, so Redim of the last dimension keeps
// every element at its index. A dimension may have no elements: every fetch from such an array fails
// with DISP_E_BADINDEX, and its upper bound is the lower bound - 1.

// bounds: one per dimension, dimension 1 first (stored reversed in rgsabound, as the platform does).
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Releases every element and the array; DISP_E_ARRAYISLOCKED (nothing released) while it is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy with the same type and bounds; a null source gives a null copy and S_OK.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound);
// indices: one per dimension, dimension 1 first. DISP_E_BADINDEX outside the bounds.
// GetElement: value points to room for one element, which receives a copy the caller owns (a BSTR copy,
// null for an element without text; a VARIANT copy, the room treated as uninitialised; an interface
// AddRef'ed).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
// PutElement: for VT_BSTR, VT_UNKNOWN and VT_DISPATCH value IS the BSTR or interface pointer (the
// platform's convention); for every other type it points to the value (a VARIANT* for VT_VARIANT). The
// element's old content is released and a copy stored.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element);
// AccessData locks the array (Unlock/UnaccessData undo it; E_UNEXPECTED when it is not locked).
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Changes the bound of the last dimension (the platform's rgsabound[0]); elements that fall away are
// released, new ones are zero (empty). DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* newBound);
