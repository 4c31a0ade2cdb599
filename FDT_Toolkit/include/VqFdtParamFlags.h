#pragma once
// Bits of a parameter's status word and of its class flags, shared by every layer of the user interface.
#include "platform/com/ComTypes.h"

// Status word.
constexpr ULONG VQFDT_PS_EDITABLE = 0x1;
constexpr ULONG VQFDT_PS_CHANGED = 0x2;               // marker "*"
constexpr ULONG VQFDT_PS_INVALID = 0x4;               // marker "!", wins over "*"
constexpr ULONG VQFDT_PS_HIDDEN = 0x8;
constexpr ULONG VQFDT_PS_READABLE = 0x10;
constexpr ULONG VQFDT_PS_DISPLAYS_DISABLED = 0x80;    // reported in place of EDITABLE while displays are off
constexpr ULONG VQFDT_PS_NOT_READ = 0x400;            // marker "?"
constexpr ULONG VQFDT_PS_OUT_OF_RANGE = 0x800;
constexpr ULONG VQFDT_PS_DIFFERS = 0x1000;
constexpr ULONG VQFDT_PS_PRE_EDIT = 0x10000000;
constexpr ULONG VQFDT_PS_POST_EDIT = 0x20000000;
constexpr ULONG VQFDT_PS_REFRESH = 0x40000000;
// EDITABLE, READABLE and the two carried bits 0x20 and 0x40 that nothing tests.
constexpr ULONG VQFDT_PS_NEW_ENTRY = 0x71;
constexpr ULONG VQFDT_PS_MASK_ALL = 0xFFFFFFFF;

// Class flags.
constexpr ULONG VQFDT_PC_BUTTON_FACE_BACKGROUND = 0x1;
constexpr ULONG VQFDT_PC_BUTTON_TEXT = 0x2;
constexpr ULONG VQFDT_PC_CONTAINER = 0x4;
constexpr ULONG VQFDT_PC_HIGHLIGHT = 0x8;
constexpr ULONG VQFDT_PC_OFFLINE = 0x100;
constexpr ULONG VQFDT_PC_ONLINE = 0x200;
constexpr ULONG VQFDT_PC_DYNAMIC_LOW = 0x40000000;
constexpr ULONG VQFDT_PC_DEFAULT_COLOURS = 0x80000000;
constexpr ULONG VQFDT_PC_DYNAMIC = 0xC0000000;        // either bit answers "periodic"
constexpr ULONG VQFDT_PC_NEW_ENTRY = VQFDT_PC_DEFAULT_COLOURS;

// Dialog type bits.
constexpr LONG VQFDT_DLG_MIXED = 0x1;
constexpr LONG VQFDT_DLG_OFFLINE = 0x2;
constexpr LONG VQFDT_DLG_ONLINE = 0x4;
constexpr LONG VQFDT_DLG_WRITE_ON_FOCUS_LOSS = 0x8;

// Enumeration kinds of an entry.
constexpr USHORT VQFDT_ENUM_NONE = 0;
constexpr USHORT VQFDT_ENUM_LIST = 1;
constexpr USHORT VQFDT_ENUM_BITS = 2;
