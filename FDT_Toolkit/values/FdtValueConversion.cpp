// The scalar conversion table behind ChangeFdtVariantType: thirteen types both ways, IDispatch as a
// source, VARIANT as a destination and INT into I4.
#include <cstring>

#include "FdtVariantConversion.h"
#include "platform/com/Bstr.h"
#include "platform/com/OleAuto.h"
#include "platform/com/Unknown.h"

namespace {

// Reads a T out of untyped memory by copying its bytes, so the address needs no particular
// alignment. For a BSTR or interface only the pointer is copied, and it still belongs to the
// source.
template <class T>
T ValueAt(const void* source)
{
    T value;
    std::memcpy(&value, source, sizeof(T));
    return value;
}

// Bytes of a value of the given type in memory; 0 for a type whose value cannot be copied whole.
size_t ValueSize(VARTYPE type)
{
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    // A DECIMAL is copied with all its bytes, as it does not fit the eight bytes of the other
    // numbers.
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    // Texts, interfaces and VARIANTs own something and are handled in CopyWhole before it asks for
    // a size. Any other type ends there as DISP_E_BADVARTYPE.
    default:
        return 0;
    }
}

// Copies a value without changing its type, giving dest its own text, reference or VARIANT
// content. dest is overwritten without being released, so it must not own anything beforehand.
HRESULT CopyWhole(const void* source, void* dest, VARTYPE type)
{
    switch (type) {
    case VT_BSTR: {
        const BSTR text = ValueAt<BSTR>(source);
        BSTR copy = nullptr;
        // A null text stays null and is not a failure. Copying by SysStringLen keeps null
        // characters inside the text.
        if (text != nullptr) {
            copy = SysAllocStringLen(text, SysStringLen(text));
            RETURN_HR_IF_NULL(E_OUTOFMEMORY, copy);
        }
        std::memcpy(dest, &copy, sizeof(copy));
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        // The destination holds a reference of its own.
        IUnknown* object = ValueAt<IUnknown*>(source);
        if (object != nullptr)
            object->AddRef();
        std::memcpy(dest, &object, sizeof(object));
        return S_OK;
    }
    case VT_VARIANT: {
        auto* variant = static_cast<VARIANT*>(dest);
        // VariantCopy clears its destination first, so dest must be a valid empty VARIANT before
        // the call.
        VariantInit(variant);
        return VariantCopy(variant, static_cast<const VARIANT*>(source));
    }
    default:
        break;
    }
    // Plain numbers need no ownership step. Types outside the conversion table, such as VT_I8 or
    // VT_ERROR, can be copied here although they cannot be converted.
    const size_t size = ValueSize(type);
    RETURN_HR_IF(DISP_E_BADVARTYPE, size == 0);
    std::memcpy(dest, source, size);
    return S_OK;
}

// One case per source type; the destination's own type is left out, as equal types never reach here.
#define FDT_FROM_I2(To) case VT_I2: return Var##To##FromI2(ValueAt<SHORT>(source), out);
#define FDT_FROM_I4(To) case VT_I4: return Var##To##FromI4(ValueAt<LONG>(source), out);
#define FDT_FROM_R4(To) case VT_R4: return Var##To##FromR4(ValueAt<FLOAT>(source), out);
#define FDT_FROM_R8(To) case VT_R8: return Var##To##FromR8(ValueAt<DOUBLE>(source), out);
#define FDT_FROM_CY(To) case VT_CY: return Var##To##FromCy(ValueAt<CY>(source), out);
#define FDT_FROM_DATE(To) case VT_DATE: return Var##To##FromDate(ValueAt<DATE>(source), out);
// Reading a text depends on the locale, for instance for the decimal separator, so this case
// passes lcid and textFlags on.
#define FDT_FROM_STR(To) case VT_BSTR: return Var##To##FromStr(ValueAt<BSTR>(source), lcid, textFlags, out);
// An object is converted through its default property, which is read with lcid.
#define FDT_FROM_DISP(To) case VT_DISPATCH: return Var##To##FromDisp(ValueAt<IDispatch*>(source), lcid, out);
#define FDT_FROM_BOOL(To) case VT_BOOL: return Var##To##FromBool(ValueAt<VARIANT_BOOL>(source), out);
// The Var functions take a DECIMAL by address, so source is passed on directly instead of through
// ValueAt.
#define FDT_FROM_DEC(To) case VT_DECIMAL: return Var##To##FromDec(static_cast<const DECIMAL*>(source), out);
#define FDT_FROM_I1(To) case VT_I1: return Var##To##FromI1(ValueAt<CHAR>(source), out);
#define FDT_FROM_UI1(To) case VT_UI1: return Var##To##FromUI1(ValueAt<BYTE>(source), out);
#define FDT_FROM_UI2(To) case VT_UI2: return Var##To##FromUI2(ValueAt<USHORT>(source), out);
#define FDT_FROM_UI4(To) case VT_UI4: return Var##To##FromUI4(ValueAt<ULONG>(source), out);

// Defines one Into function per destination type. The cases return from the inner lambda, not from
// the function, so one place after it writes the result, and only on success: a failed conversion
// leaves dest untouched. A source type without a case gives DISP_E_TYPEMISMATCH.
#define FDT_INTO(To, ToType, ...)                                                                    \
    HRESULT Into##To(const void* source, VARTYPE sourceType, void* dest, LCID lcid, ULONG textFlags) \
    {                                                                                                \
        (void)lcid;                                                                                  \
        (void)textFlags;                                                                             \
        ToType value{};                                                                              \
        ToType* out = &value;                                                                        \
        const HRESULT hr = [&]() -> HRESULT {                                                        \
            switch (sourceType) {                                                                    \
                __VA_ARGS__                                                                          \
            default:                                                                                 \
                return DISP_E_TYPEMISMATCH;                                                          \
            }                                                                                        \
        }();                                                                                         \
        if (SUCCEEDED(hr))                                                                           \
            std::memcpy(dest, &value, sizeof(value));                                                \
        return hr;                                                                                   \
    }

// Rounding and range checks are those of the Var functions. A VT_I4 of 70000 into VT_I2 comes back
// as DISP_E_OVERFLOW, and dest keeps its bytes. A new source type needs a case in each list that
// is to accept it; VT_INT has one for I4 alone, where both are 32-bit signed numbers and a plain
// assignment is enough.
FDT_INTO(I2, SHORT, FDT_FROM_I4(I2) FDT_FROM_R4(I2) FDT_FROM_R8(I2) FDT_FROM_CY(I2) FDT_FROM_DATE(I2)
         FDT_FROM_STR(I2) FDT_FROM_DISP(I2) FDT_FROM_BOOL(I2) FDT_FROM_DEC(I2) FDT_FROM_I1(I2) FDT_FROM_UI1(I2)
         FDT_FROM_UI2(I2) FDT_FROM_UI4(I2))
FDT_INTO(I4, LONG, FDT_FROM_I2(I4) FDT_FROM_R4(I4) FDT_FROM_R8(I4) FDT_FROM_CY(I4) FDT_FROM_DATE(I4)
         FDT_FROM_STR(I4) FDT_FROM_DISP(I4) FDT_FROM_BOOL(I4) FDT_FROM_DEC(I4) FDT_FROM_I1(I4) FDT_FROM_UI1(I4)
         FDT_FROM_UI2(I4) FDT_FROM_UI4(I4)
         case VT_INT: value = ValueAt<INT>(source); return S_OK;)
FDT_INTO(R4, FLOAT, FDT_FROM_I2(R4) FDT_FROM_I4(R4) FDT_FROM_R8(R4) FDT_FROM_CY(R4) FDT_FROM_DATE(R4)
         FDT_FROM_STR(R4) FDT_FROM_DISP(R4) FDT_FROM_BOOL(R4) FDT_FROM_DEC(R4) FDT_FROM_I1(R4) FDT_FROM_UI1(R4)
         FDT_FROM_UI2(R4) FDT_FROM_UI4(R4))
FDT_INTO(R8, DOUBLE, FDT_FROM_I2(R8) FDT_FROM_I4(R8) FDT_FROM_R4(R8) FDT_FROM_CY(R8) FDT_FROM_DATE(R8)
         FDT_FROM_STR(R8) FDT_FROM_DISP(R8) FDT_FROM_BOOL(R8) FDT_FROM_DEC(R8) FDT_FROM_I1(R8) FDT_FROM_UI1(R8)
         FDT_FROM_UI2(R8) FDT_FROM_UI4(R8))
FDT_INTO(Cy, CY, FDT_FROM_I2(Cy) FDT_FROM_I4(Cy) FDT_FROM_R4(Cy) FDT_FROM_R8(Cy) FDT_FROM_DATE(Cy)
         FDT_FROM_STR(Cy) FDT_FROM_DISP(Cy) FDT_FROM_BOOL(Cy) FDT_FROM_DEC(Cy) FDT_FROM_I1(Cy) FDT_FROM_UI1(Cy)
         FDT_FROM_UI2(Cy) FDT_FROM_UI4(Cy))
FDT_INTO(Date, DATE, FDT_FROM_I2(Date) FDT_FROM_I4(Date) FDT_FROM_R4(Date) FDT_FROM_R8(Date) FDT_FROM_CY(Date)
         FDT_FROM_STR(Date) FDT_FROM_DISP(Date) FDT_FROM_BOOL(Date) FDT_FROM_DEC(Date) FDT_FROM_I1(Date)
         FDT_FROM_UI1(Date) FDT_FROM_UI2(Date) FDT_FROM_UI4(Date))
FDT_INTO(Bool, VARIANT_BOOL, FDT_FROM_I2(Bool) FDT_FROM_I4(Bool) FDT_FROM_R4(Bool) FDT_FROM_R8(Bool)
         FDT_FROM_CY(Bool) FDT_FROM_DATE(Bool) FDT_FROM_STR(Bool) FDT_FROM_DISP(Bool) FDT_FROM_DEC(Bool)
         FDT_FROM_I1(Bool) FDT_FROM_UI1(Bool) FDT_FROM_UI2(Bool) FDT_FROM_UI4(Bool))
FDT_INTO(Dec, DECIMAL, FDT_FROM_I2(Dec) FDT_FROM_I4(Dec) FDT_FROM_R4(Dec) FDT_FROM_R8(Dec) FDT_FROM_CY(Dec)
         FDT_FROM_DATE(Dec) FDT_FROM_STR(Dec) FDT_FROM_DISP(Dec) FDT_FROM_BOOL(Dec) FDT_FROM_I1(Dec)
         FDT_FROM_UI1(Dec) FDT_FROM_UI2(Dec) FDT_FROM_UI4(Dec))
FDT_INTO(I1, CHAR, FDT_FROM_I2(I1) FDT_FROM_I4(I1) FDT_FROM_R4(I1) FDT_FROM_R8(I1) FDT_FROM_CY(I1)
         FDT_FROM_DATE(I1) FDT_FROM_STR(I1) FDT_FROM_DISP(I1) FDT_FROM_BOOL(I1) FDT_FROM_DEC(I1)
         FDT_FROM_UI1(I1) FDT_FROM_UI2(I1) FDT_FROM_UI4(I1))
FDT_INTO(UI1, BYTE, FDT_FROM_I2(UI1) FDT_FROM_I4(UI1) FDT_FROM_R4(UI1) FDT_FROM_R8(UI1) FDT_FROM_CY(UI1)
         FDT_FROM_DATE(UI1) FDT_FROM_STR(UI1) FDT_FROM_DISP(UI1) FDT_FROM_BOOL(UI1) FDT_FROM_DEC(UI1)
         FDT_FROM_I1(UI1) FDT_FROM_UI2(UI1) FDT_FROM_UI4(UI1))
FDT_INTO(UI2, USHORT, FDT_FROM_I2(UI2) FDT_FROM_I4(UI2) FDT_FROM_R4(UI2) FDT_FROM_R8(UI2) FDT_FROM_CY(UI2)
         FDT_FROM_DATE(UI2) FDT_FROM_STR(UI2) FDT_FROM_DISP(UI2) FDT_FROM_BOOL(UI2) FDT_FROM_DEC(UI2)
         FDT_FROM_I1(UI2) FDT_FROM_UI1(UI2) FDT_FROM_UI4(UI2))
FDT_INTO(UI4, ULONG, FDT_FROM_I2(UI4) FDT_FROM_I4(UI4) FDT_FROM_R4(UI4) FDT_FROM_R8(UI4) FDT_FROM_CY(UI4)
         FDT_FROM_DATE(UI4) FDT_FROM_STR(UI4) FDT_FROM_DISP(UI4) FDT_FROM_BOOL(UI4) FDT_FROM_DEC(UI4)
         FDT_FROM_I1(UI4) FDT_FROM_UI1(UI4) FDT_FROM_UI2(UI4))

HRESULT BoolText(VARIANT_BOOL value, BSTR* out)
{
    // Without VARIANT_ALPHABOOL the text is the number that VARIANT_TRUE stands for.
    *out = SysAllocString(value == VARIANT_TRUE ? L"-1" : L"0");
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Stands apart from the FDT_INTO functions because its result owns memory and because it needs
// both flag sets: textFlags goes to the platform, while flags still has the VARIANT_ALPHABOOL bit
// that textFlags has lost.
HRESULT IntoBstr(const void* source, VARTYPE sourceType, void* dest, LCID lcid, ULONG flags, ULONG textFlags)
{
    // The holder frees a text if a later step fails; until Detach nothing has been handed to dest.
    CComBSTR text;
    HRESULT hr = DISP_E_TYPEMISMATCH;
    switch (sourceType) {
    case VT_I2: hr = VarBstrFromI2(ValueAt<SHORT>(source), lcid, textFlags, &text); break;
    case VT_I4: hr = VarBstrFromI4(ValueAt<LONG>(source), lcid, textFlags, &text); break;
    case VT_R4: hr = VarBstrFromR4(ValueAt<FLOAT>(source), lcid, textFlags, &text); break;
    case VT_R8: hr = VarBstrFromR8(ValueAt<DOUBLE>(source), lcid, textFlags, &text); break;
    case VT_CY: hr = VarBstrFromCy(ValueAt<CY>(source), lcid, textFlags, &text); break;
    case VT_DATE: hr = VarBstrFromDate(ValueAt<DATE>(source), lcid, textFlags, &text); break;
    case VT_DISPATCH: hr = VarBstrFromDisp(ValueAt<IDispatch*>(source), lcid, textFlags, &text); break;
    case VT_BOOL:
        // With the flag a BOOL becomes a word, without it the number from BoolText.
        if (flags & VARIANT_ALPHABOOL)
            hr = VarBstrFromBool(ValueAt<VARIANT_BOOL>(source), lcid, textFlags, &text);
        else
            hr = BoolText(ValueAt<VARIANT_BOOL>(source), &text);
        break;
    case VT_DECIMAL: hr = VarBstrFromDec(static_cast<const DECIMAL*>(source), lcid, textFlags, &text); break;
    case VT_I1: hr = VarBstrFromI1(ValueAt<CHAR>(source), lcid, textFlags, &text); break;
    case VT_UI1: hr = VarBstrFromUI1(ValueAt<BYTE>(source), lcid, textFlags, &text); break;
    case VT_UI2: hr = VarBstrFromUI2(ValueAt<USHORT>(source), lcid, textFlags, &text); break;
    case VT_UI4: hr = VarBstrFromUI4(ValueAt<ULONG>(source), lcid, textFlags, &text); break;
    default: break;
    }
    // dest is written only after this check, so on failure it keeps what it had.
    RETURN_IF_FAILED(hr);
    const BSTR result = text.Detach();
    std::memcpy(dest, &result, sizeof(result));
    return hr;
}

// The types IntoVariant carries over. Each takes at most eight bytes and so fits the space at
// llVal; VT_DECIMAL is not among them.
bool HeldAsVariant(VARTYPE type)
{
    switch (type) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4:
        return true;
    default:
        return false;
    }
}

HRESULT IntoVariant(const void* source, VARTYPE sourceType, void* dest)
{
    auto* variant = static_cast<VARIANT*>(dest);
    VariantInit(variant);
    // A source type outside the list leaves dest as an empty VARIANT and still counts as success.
    if (!HeldAsVariant(sourceType))
        return S_OK;
    // The value members of a VARIANT share one address, so writing at llVal sets the member that
    // belongs to sourceType.
    RETURN_IF_FAILED(CopyWhole(source, &variant->llVal, sourceType));
    // The type is set last. If copying a text runs out of memory, the VARIANT is still VT_EMPTY
    // and can be cleared without touching a bad pointer.
    variant->vt = sourceType;
    return S_OK;
}

}  // namespace

// Converts one bare value: source and dest point at the number, BSTR or interface pointer itself,
// and at a whole VARIANT only for VT_VARIANT. dest must have room for destType and own nothing,
// since it is overwritten without a release. On success the caller owns what dest holds.
HRESULT ConvertFdtValue(const void* source, void* dest, VARTYPE sourceType, VARTYPE destType, LCID lcid, ULONG flags)
{
    RETURN_HR_IF(E_INVALIDARG, source == nullptr || dest == nullptr);
    // Equal types must leave here, as the Into functions have no case for their own type. It also
    // lets types such as VT_UNKNOWN or VT_I8 through, which the table does not know.
    if (sourceType == destType)
        return CopyWhole(source, dest, sourceType);

    // The VARIANT_ bits mean something else to the Var functions, where 1 and 2 ask for only the
    // time or only the date, so they are taken out. VARIANT_NOUSEROVERRIDE returns as its locale
    // counterpart: flags of 6 become LOCALE_NOUSEROVERRIDE alone, and the ALPHABOOL bit reaches
    // only IntoBstr through flags.
    ULONG textFlags = flags & ~ULONG{VARIANT_NOVALUEPROP | VARIANT_ALPHABOOL | VARIANT_NOUSEROVERRIDE};
    if (flags & VARIANT_NOUSEROVERRIDE)
        textFlags |= LOCALE_NOUSEROVERRIDE;

    switch (destType) {
    case VT_I2: return IntoI2(source, sourceType, dest, lcid, textFlags);
    case VT_I4: return IntoI4(source, sourceType, dest, lcid, textFlags);
    case VT_R4: return IntoR4(source, sourceType, dest, lcid, textFlags);
    case VT_R8: return IntoR8(source, sourceType, dest, lcid, textFlags);
    case VT_CY: return IntoCy(source, sourceType, dest, lcid, textFlags);
    case VT_DATE: return IntoDate(source, sourceType, dest, lcid, textFlags);
    case VT_BSTR: return IntoBstr(source, sourceType, dest, lcid, flags, textFlags);
    case VT_BOOL: return IntoBool(source, sourceType, dest, lcid, textFlags);
    case VT_DECIMAL: return IntoDec(source, sourceType, dest, lcid, textFlags);
    case VT_I1: return IntoI1(source, sourceType, dest, lcid, textFlags);
    case VT_UI1: return IntoUI1(source, sourceType, dest, lcid, textFlags);
    case VT_UI2: return IntoUI2(source, sourceType, dest, lcid, textFlags);
    case VT_UI4: return IntoUI4(source, sourceType, dest, lcid, textFlags);
    // Wrapping a value in a VARIANT changes nothing about it, so neither locale nor flags are
    // needed.
    case VT_VARIANT: return IntoVariant(source, sourceType, dest);
    default: return DISP_E_TYPEMISMATCH;
    }
}
