#pragma once
// Reads a fuzzer's bytes as the values a target needs: numbers, texts and VARIANTs, including arrays of
// every element type the platform's arrays hold. Running out of bytes gives zeros and empty texts, so
// every input decodes to something.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    size_t Left() const { return m_size - m_at; }

    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Number()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    // A text of up to maxLength bytes, ended early by the end byte (not part of the text).
    std::string Text(size_t maxLength, char end = '\0')
    {
        std::string text;
        while (!Empty() && text.size() < maxLength) {
            const char c = static_cast<char>(Byte());
            if (c == end)
                break;
            text += c;
        }
        return text;
    }
    std::wstring WideText(size_t maxLength, char end = '\0') { return Utf8ToWide(Text(maxLength, end)); }
    // A line of the input (seed files are text: one query a line, then the document).
    std::wstring Line(size_t maxLength = 1024) { return WideText(maxLength, '\n'); }
    // What is left, as it stands.
    std::string_view Rest()
    {
        std::string_view rest(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at);
        m_at = m_size;
        return rest;
    }

    // A VARIANT of a type the input picks: scalars, BSTRs, BYREF-free arrays (nested VARIANT arrays
    // up to depth levels), and the odd types a peer may send by mistake.
    CComVariant Variant(int depth = 2)
    {
        static constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I1,  VT_UI1, VT_I2,   VT_UI2,
                                                   VT_I4,    VT_UI4,  VT_INT, VT_UINT, VT_I8,  VT_UI8,
                                                   VT_R4,    VT_R8,   VT_BOOL, VT_DATE, VT_CY, VT_ERROR,
                                                   VT_BSTR,  VT_DECIMAL};
        const uint8_t pick = Byte();
        if ((pick & 0x80) != 0 && depth > 0)
            return Array(pick & 0x7F, depth - 1);
        const VARTYPE type = kScalarTypes[pick % (sizeof(kScalarTypes) / sizeof(kScalarTypes[0]))];
        CComVariant value;
        const uint32_t bits = Number();
        switch (type) {
        case VT_EMPTY: break;
        case VT_NULL: value.vt = VT_NULL; break;
        case VT_BSTR: value = CComVariant(WideText(256).c_str()); break;
        case VT_BOOL: value = CComVariant((bits & 1) != 0); break;
        case VT_R4: {
            float f = 0;
            static_assert(sizeof f == sizeof bits);
            memcpy(&f, &bits, sizeof f);
            value.vt = VT_R4;
            value.fltVal = f;
            break;
        }
        case VT_R8:
        case VT_DATE: {
            const uint64_t wide = (static_cast<uint64_t>(bits) << 32) | Number();
            double d = 0;
            memcpy(&d, &wide, sizeof d);
            value.vt = type;
            value.dblVal = d;
            break;
        }
        case VT_I8:
        case VT_UI8:
        case VT_CY:
            value.vt = type;
            value.llVal = static_cast<LONGLONG>((static_cast<uint64_t>(bits) << 32) | Number());
            break;
        case VT_DECIMAL:
            value.vt = VT_DECIMAL;
            value.decVal.scale = static_cast<BYTE>(Byte() % 29);
            value.decVal.sign = (Byte() & 1) ? DECIMAL_NEG : 0;
            value.decVal.Lo64 = (static_cast<uint64_t>(bits) << 32) | Number();
            value.decVal.Hi32 = Number();
            break;
        default:
            value.vt = type;
            value.lVal = static_cast<LONG>(bits);  // the narrower types take their low bytes
            break;
        }
        return value;
    }

    // A one-dimensional array; elementPick chooses the element type and, for VARIANTs, their contents.
    CComVariant Array(uint8_t elementPick, int depth)
    {
        static constexpr VARTYPE kElementTypes[] = {VT_VARIANT, VT_UI4, VT_I4, VT_BSTR, VT_UI1, VT_R8, VT_BOOL};
        const VARTYPE element = kElementTypes[elementPick % (sizeof(kElementTypes) / sizeof(kElementTypes[0]))];
        const LONG lower = static_cast<LONG>(static_cast<int8_t>(Byte())) % 3;  // -2..2: odd bounds too
        const ULONG count = Byte() % 9;
        SAFEARRAY* array = SafeArrayCreateVector(element, lower, count);
        CComVariant value;
        if (array == nullptr)
            return value;
        for (ULONG i = 0; i < count; ++i) {
            const LONG index = lower + static_cast<LONG>(i);
            switch (element) {
            case VT_VARIANT: {
                CComVariant item = Variant(depth);
                SafeArrayPutElement(array, &index, &item);
                break;
            }
            case VT_BSTR: {
                CComBSTR text(WideText(64).c_str());
                SafeArrayPutElement(array, &index, text.m_str);
                break;
            }
            case VT_R8: {
                const double number = static_cast<double>(static_cast<int32_t>(Number())) / 16.0;
                SafeArrayPutElement(array, &index, &number);
                break;
            }
            case VT_BOOL: {
                const VARIANT_BOOL flag = (Byte() & 1) ? VARIANT_TRUE : VARIANT_FALSE;
                SafeArrayPutElement(array, &index, &flag);
                break;
            }
            case VT_UI1: {
                const BYTE byte = Byte();
                SafeArrayPutElement(array, &index, &byte);
                break;
            }
            default: {
                const uint32_t number = Number();
                SafeArrayPutElement(array, &index, &number);
                break;
            }
            }
        }
        value.vt = static_cast<VARTYPE>(VT_ARRAY | element);
        value.parray = array;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
