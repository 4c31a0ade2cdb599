#pragma once
// VARIANT, SAFEARRAY and VARTYPE with the platform's layout and numbers, and the VARIANT calls.
#include "ComTypes.h"
#include "HResult.h"

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;
struct VARIANT;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// fFeatures bits
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// rgsabound is stored in the platform's order: the last dimension first. The element type is kept
// beside the descriptor (the platform keeps it in front of it).
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    VARTYPE vt;
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                void* byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
            };
        };
        DECIMAL decVal;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// V_ accessors as the platform spells them.
#define V_VT(v) ((v)->vt)
#define V_ISARRAY(v) ((V_VT(v) & VT_ARRAY) != 0)
#define V_ISBYREF(v) ((V_VT(v) & VT_BYREF) != 0)
#define V_I1(v) ((v)->cVal)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_UI2(v) ((v)->uiVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_UI8(v) ((v)->ullVal)
#define V_INT(v) ((v)->intVal)
#define V_UINT(v) ((v)->uintVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_ERROR(v) ((v)->scode)
#define V_DECIMAL(v) ((v)->decVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_VARIANTREF(v) ((v)->pvarVal)

// Conversion flags of VariantChangeType(Ex) and the Var<To>From<From> family.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_CALENDAR_HIJRI = 0x08;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;
constexpr ULONG LOCALE_NOUSEROVERRIDE = 0x80000000u;
constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001u;
constexpr ULONG VAR_DATEVALUEONLY = 0x00000002u;

void VariantInit(VARIANT* v);
// Releases what v owns (text, array, interface; a VT_BYREF VARIANT owns nothing) and makes it VT_EMPTY.
// DISP_E_BADVARTYPE for an unknown type and DISP_E_ARRAYISLOCKED for a locked array: v is then unchanged.
HRESULT VariantClear(VARIANT* v);
// Deep copy: texts are duplicated, arrays copied, interfaces AddRef'ed. dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Changes src into type vt and stores the result in dest (dest == src allowed). The conversions are
// those of the Var<To>From<From> family (OleAuto.h), with the locale lcid (VariantChangeType: the user's).
//  - A failed change leaves dest unchanged. dest's old content is released on success.
//  - A VT_BYREF source is read through its reference; a target with VT_BYREF is DISP_E_BADVARTYPE, as is
//    a type the VARIANT cannot hold (VT_VARIANT alone, unknown numbers).
//  - Arrays change only into their own type: a scalar to an array, an array to a scalar, an array to an
//    array of another element type give DISP_E_TYPEMISMATCH (callers run their own element-wise rules).
//  - VT_NULL changes into nothing but VT_NULL (DISP_E_TYPEMISMATCH). VT_EMPTY becomes 0, the empty text,
//    VARIANT_FALSE or day 0; every scalar can become VT_EMPTY; only VT_EMPTY can become VT_NULL.
//  - VT_ERROR changes into no other type. VT_UNKNOWN and VT_DISPATCH change into each other by
//    QueryInterface.
//  - A VT_DISPATCH source (or a VT_UNKNOWN one that answers IDispatch) gives its default value (Invoke of
//    DISPID_VALUE with DISPATCH_PROPERTYGET), which is then converted; VARIANT_NOVALUEPROP refuses that
//    with DISP_E_TYPEMISMATCH, and a default value that is again an object is refused the same way.
//  - VT_BOOL to text gives "-1"/"0" (any non-zero value is "-1"), with VARIANT_ALPHABOOL "True"/"False".
//  - VT_INT and VT_UINT convert as VT_I4 and VT_UI4; VT_I8 and VT_UI8 are reachable both ways.
//  - Text to VT_DATE accepts only date or time texts (VarDateFromStr); a plain number text is refused.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);
