// Base types of the Tessik engine.
//
// Binary contract for every interface that crosses a module boundary (the game
// library is built by another compiler and calls us by vtable slot):
//   - no virtual destructor; where slot 0 destroys the object it is an explicit
//     virtual release method;
//   - no overloaded virtual functions: every slot has its own name;
//   - the ordinary member calling convention and plain 32-bit arguments;
//   - byte-exact records use #pragma pack and static_assert their size and offsets;
//   - memory crosses modules only through the engine allocator (Tessik::Memory).
#pragma once

#include <stddef.h>

typedef unsigned char  _byte;
typedef unsigned short _word;
typedef unsigned int   _dword;
typedef unsigned long long _qword;
typedef wchar_t        _char;
typedef int            _bool;

static_assert(sizeof(_byte) == 1, "_byte is one byte");
static_assert(sizeof(_word) == 2, "_word is two bytes");
static_assert(sizeof(_dword) == 4, "_dword is four bytes");
static_assert(sizeof(_char) == 2, "_char is one UTF-16 code unit");
static_assert(sizeof(void*) == 4, "the engine is a 32-bit engine");

#define _null  nullptr
#define _true  1
#define _false 0
