// The buddy service's ops and the offsets of the fields its handlers read.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

// Fixes the byte layout shared by the request builders, the length checks and the handlers. The op
// is a message's first byte and selects both its length rule and its meaning. Sizes and offsets
// are in bytes from the start of the message, or of the entry or record they belong to, so
// changing one affects both the checking and the reading code.
enum : _byte
{
    BP_OP_LOGIN = 1,
    BP_OP_LOGIN_ANSWER = 2,
    BP_OP_LOGOUT = 3,
    BP_OP_LOGOUT_ANSWER = 4,
    BP_OP_BUDDY_LIST = 5,
    BP_OP_BUDDY_STATE = 6,
    BP_OP_MODIFY = 7,
    BP_OP_MODIFY_ANSWER = 8,
    BP_OP_CONFIG_STATUS = 11,
    BP_OP_CONFIG_STATUS_ANSWER = 12,
    BP_OP_BUDDY_DATA = 13,
    BP_OP_TRANSFER = 22,
    BP_OP_TRANSFER_ANSWER = 23,
    BP_OP_QUERY_MESSAGE = 25,
    BP_OP_MESSAGE = 26,
    BP_OP_MESSAGE_HEADERS = 27,
    BP_OP_DELETE_MESSAGE = 28,
    BP_OP_DELETE_MESSAGE_ANSWER = 29,
};

enum : _dword
{
    BP_HEADER = 8,
    BP_LOGIN_SIZE = 19,
    BP_MODIFY_SIZE = 16,
    BP_CONFIG_FIXED = 19,
    BP_CONFIG_BUFFER = 16,
    BP_DATA_FIXED = 27,
    BP_DATA_OFFSET = 28,
    BP_DATA_KIND_SIZE = 4,
    BP_TRANSFER_FIXED = 88,
    BP_TRANSFER_NAME = 12,
    BP_TRANSFER_VALUE = 76,
    BP_TRANSFER_ARRAY = 80,
    BP_SMALL_REQUEST = 12,
    BP_LIST_FIXED = 16,
    BP_LIST_ENTRY = 8,
    // The buffer starts at 24, inside this fixed size, so a state message is 3 bytes longer than
    // its buffer's end.
    BP_STATE_FIXED = 27,
    BP_STATE_BUFFER = 24,
    BP_MESSAGE_FIXED = 64,
    BP_MESSAGE_CONTENT = 56,
    BP_HEADERS_FIXED = 16,
    BP_HEADER_ENTRY_FIXED = 36,
    BP_HEADER_ENTRY_TITLE = 28,
};

// The invitation record of buddy data kinds 1 and 2.
enum : _dword
{
    BP_INVITE_ROOM = 0,
    BP_INVITE_ANSWER = 4,
    BP_INVITE_SERVER = 8,
    BP_INVITE_ROOM_BYTE = 12,
    BP_INVITE_ROOM_VALUE = 16,
    BP_INVITE_NAME = 20,
    // Counted in characters of two bytes: 32 of them fill bytes 20 to 83, right up to the password
    // at 84.
    BP_INVITE_NAME_CHARACTERS = 32,
    BP_INVITE_PASSWORD = 84,
    BP_INVITE_PASSWORD_CHARACTERS = 16,
};

}
