/*
 * Keeps the ids of eight display controls in two forms, as CLSID values and as text for markup.
 * Nothing compares the two at compile time, so a change to one must be made in the other as well,
 * or code and page would name different classes.
 */
#pragma once
// Class ids of the maker's controls as their stand-ins register them; pages and dialogs name them.
#include "platform/com/Guid.h"

// The last eight bytes stand in written order. In the text form the first two of them make the
// fourth group and the other six the fifth: 0x95, 0x4E gives 954E, and 0x00 up to 0x04 gives
// 007E7BF1F804.
inline constexpr CLSID CLSID_vqHeaderControl = {0x9575BCB2, 0xD05C, 0x4205, {0x95, 0x4E, 0x00, 0x7E, 0x7B, 0xF1, 0xF8, 0x04}};
inline constexpr CLSID CLSID_vqStatusBarControl = {0x004CEDF8, 0x8657, 0x4F13, {0x8B, 0x2D, 0xD5, 0x3E, 0xC6, 0x42, 0x8F, 0x64}};
inline constexpr CLSID CLSID_vqBarControl = {0x88BA09E1, 0x0E6C, 0x4479, {0xB3, 0x06, 0xF7, 0x45, 0x56, 0x00, 0x08, 0x8A}};
inline constexpr CLSID CLSID_vqChartControl = {0x8CC341E2, 0x1A0A, 0x4F3E, {0x8B, 0xA7, 0xCE, 0x74, 0x77, 0x27, 0x4C, 0x9E}};
inline constexpr CLSID CLSID_vqGraphControl = {0x4C48935C, 0x6BAE, 0x460A, {0xBC, 0x3B, 0x97, 0x27, 0xBD, 0xE8, 0x71, 0xA3}};
inline constexpr CLSID CLSID_vqGridControl = {0x68A8C0EF, 0x4D14, 0x4869, {0x85, 0x16, 0x51, 0x42, 0x55, 0x9E, 0xD4, 0x0B}};
inline constexpr CLSID CLSID_vqBitEnumerationControl = {0x40146165, 0x7460, 0x4EB1, {0xBA, 0x0C, 0x9A, 0x8F, 0xC2, 0x9B, 0x3D, 0x9A}};
inline constexpr CLSID CLSID_vqPredefinedNumberControl = {0x90D8F4B3, 0xB0C0, 0x4D33, {0x8C, 0x95, 0xF7, 0x7E, 0xAD, 0xD6, 0x1F, 0x30}};

// The same ids as an OBJECT element writes them ("clsid:" + this text).
inline constexpr const wchar_t* CLSID_TEXT_vqHeaderControl = L"9575BCB2-D05C-4205-954E-007E7BF1F804";
// Leading zeros stay, because the first group has eight digits: 0x004CEDF8 is written 004CEDF8.
inline constexpr const wchar_t* CLSID_TEXT_vqStatusBarControl = L"004CEDF8-8657-4F13-8B2D-D53EC6428F64";
inline constexpr const wchar_t* CLSID_TEXT_vqBarControl = L"88BA09E1-0E6C-4479-B306-F7455600088A";
inline constexpr const wchar_t* CLSID_TEXT_vqChartControl = L"8CC341E2-1A0A-4F3E-8BA7-CE7477274C9E";
inline constexpr const wchar_t* CLSID_TEXT_vqGraphControl = L"4C48935C-6BAE-460A-BC3B-9727BDE871A3";
inline constexpr const wchar_t* CLSID_TEXT_vqGridControl = L"68A8C0EF-4D14-4869-8516-5142559ED40B";
inline constexpr const wchar_t* CLSID_TEXT_vqBitEnumerationControl = L"40146165-7460-4EB1-BA0C-9A8FC29B3D9A";
inline constexpr const wchar_t* CLSID_TEXT_vqPredefinedNumberControl = L"90D8F4B3-B0C0-4D33-8C95-F77EADD61F30";
