/*
 * Defines result codes as signed 32-bit numbers, negative for failure, and the macros that return
 * them early. A macro evaluates an argument at most once, passes a failure to NoteFailureOrigin
 * with its place and source text, and returns the code from the enclosing function, which must
 * itself return an HRESULT. When a failure climbs through several RETURN_IF_FAILED levels, each
 * one notes it again, and the slot keeps the first place because the code is the same.
 */
#pragma once
// HRESULT codes with the platform's numeric values, and the macros that keep HRESULT code top-down.
#include "ComTypes.h"
#include "FailureOrigin.h"

// The codes are written unsigned because 0x80004005 is beyond the signed 32-bit range; the cast
// keeps the bits and yields a negative number, which is what FAILED tests for.
constexpr HRESULT MakeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
// A success that is not zero: RETURN_IF_FAILED lets it pass, so a caller that must tell it from
// S_OK has to compare the value.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
// Codes starting with 0x8007 are Win32 errors in the form HRESULT_FROM_WIN32 builds: E_INVALIDARG
// ends in 0x0057, which is error 87.
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);
constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0u);
constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108u);
constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010Eu);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000Du);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000Fu);
constexpr HRESULT DISP_E_DIVBYZERO = MakeHResult(0x80020012u);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802Bu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHResult(0x8002801Du);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
constexpr HRESULT OLE_E_BLANK = MakeHResult(0x80040007u);

// Keeps the low 16 bits of the error: 5 becomes 0x80070005, equal to E_ACCESSDENIED. Zero is
// handled apart, since it would otherwise become the failure 0x80070000.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return error == 0 ? S_OK : MakeHResult((error & 0x0000FFFFu) | 0x80070000u);
}

// Leave the function at the first failure, so the success path stays at the left margin. The failure
// branch notes where it began (FailureOrigin.h); the success path costs nothing more than the test.
#define RETURN_IF_FAILED(expr)                                                          \
    do {                                                                                \
        const HRESULT hrReturnIfFailed_ = (expr);                                       \
        if (FAILED(hrReturnIfFailed_)) [[unlikely]] {                                   \
            NoteFailureOrigin(__FILE__, __LINE__, #expr, hrReturnIfFailed_);            \
            return hrReturnIfFailed_;                                                   \
        }                                                                               \
    } while (0)

// Answers hr when the condition holds. hr may be a success answer such as S_FALSE ("none"); only a
// failure is noted.
#define RETURN_HR_IF(hr, condition)                                                     \
    do {                                                                                \
        if (condition) {                                                                \
            const HRESULT hrReturnHrIf_ = (hr);                                         \
            if (FAILED(hrReturnHrIf_)) [[unlikely]]                                     \
                NoteFailureOrigin(__FILE__, __LINE__, #condition, hrReturnHrIf_);       \
            return hrReturnHrIf_;                                                       \
        }                                                                               \
    } while (0)

// The noted text is the comparison, for example "(out) == nullptr" for a pointer named out, so
// Describe shows which argument was null.
#define RETURN_HR_IF_NULL(hr, pointer) RETURN_HR_IF(hr, (pointer) == nullptr)
