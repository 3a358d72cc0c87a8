// BuddyClient: buddy data (room invitations, their answers, chat text) and
// the relay of data to any user, by id or by account name.
#include "qlserver/clienthelper/BP/BuddyClient.h"

#include "Utils/LSArray.h"

#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Requests above this are never sent: their sizes are computed in 64 bits
// and checked against it before anything is allocated.
constexpr _qword _MAX_REQUEST = 0x7FFFFFFF;

// The invitation record of kinds 1 and 2, zero-filled.
struct Invitation
{
    // The zero fill matters: fields that a caller does not set, such as the answer in an
    // invitation, travel as 0, and short texts end in zeros.
    Invitation() : m_Bytes() {}

    void Text(_dword offset, const _char* text, _dword characters)
    {
        // A null text copies nothing and leaves the field empty. A text that fills all its
        // characters gets no terminator, so the reader has to go by the field's width.
        const _dword length = text != _null ? Tessik::StringQuery::LengthWithin(text, characters) : 0;
        Tessik::Memory::MemCpy(m_Bytes + offset, text, length * sizeof(_char));
    }

    _byte m_Bytes[BuddyClient::_INVITATION_SIZE];
};

}

_bool BuddyClient::SendBuddyData(_dword from, _dword to, _dword kind, const void* first, _dword firstLength,
                                 const void* second, _dword secondLength)
{
    // A null part counts as empty whatever length came with it, so the size, the copies and the
    // log line agree.
    const _dword firstBytes = first != _null ? firstLength : 0;
    const _dword secondBytes = second != _null ? secondLength : 0;
    // The cast on the first term makes the whole sum 64 bits wide. In 32 bits, parts of 0xFFFFFFF0
    // and 0x20 bytes would wrap to 0x10 and pass the check below.
    const _qword size = (_qword) BP_DATA_FIXED + BP_DATA_KIND_SIZE + firstBytes + secondBytes;
    if (size > _MAX_REQUEST)
    {
        LogError(L"Send Buddy Data, Too Long: %d + %d", firstBytes, secondBytes);
        return _false;
    }
    _byte* request = GetSendBuffer((_dword) size);
    if (request == _null)
        return _false;
    // Clears the gap at bytes 17 to 19, which nothing below writes.
    ZeroFill(request, (_dword) size);
    WriteHeader(request, BP_OP_BUDDY_DATA, 1, 0);
    WriteAt<_dword>(request, 8, from);
    WriteAt<_dword>(request, 12, to);
    // The kind travels twice, as a byte here and as a full value at 24. HandleBuddyData decides by
    // the value at 24 and uses this byte only to log data too short to hold the other.
    request[16] = (_byte) kind;
    // Counts the kind and both parts but not the fixed part: an invitation with 10 extra bytes
    // states BP_DATA_KIND_SIZE + 116 + 10.
    WriteAt<_dword>(request, 20, (_dword) (size - BP_DATA_FIXED));
    WriteAt<_dword>(request, 24, kind);
    if (firstBytes != 0)
        Tessik::Memory::MemCpy(request + BP_DATA_OFFSET, first, firstBytes);
    if (secondBytes != 0)
        Tessik::Memory::MemCpy(request + BP_DATA_OFFSET + firstBytes, second, secondBytes);
    return SendPacket(request, (_dword) size, L"Send Buddy Data, to: %d, len: %d", to, firstBytes);
}

_bool BuddyClient::InviteToRoom(_dword to, _dword roomID, _dword chatServerID, _dword roomByte, _dword roomValue,
                                const _char* roomName, const _char* password, const void* data, _dword length)
{
    Invitation invitation;
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_ROOM, roomID);
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_SERVER, chatServerID);
    invitation.m_Bytes[BP_INVITE_ROOM_BYTE] = (_byte) roomByte;
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_ROOM_VALUE, roomValue);
    invitation.Text(BP_INVITE_NAME, roomName, BP_INVITE_NAME_CHARACTERS);
    invitation.Text(BP_INVITE_PASSWORD, password, BP_INVITE_PASSWORD_CHARACTERS);
    // The record goes first and the caller's data second, so the receiver finds the data at a
    // fixed distance, right behind the 116 bytes.
    return SendBuddyData(m_pFramework->GetLocalID(), to, _DATA_INVITATION, invitation.m_Bytes, _INVITATION_SIZE, data,
                         length);
}

_bool BuddyClient::AnswerInvitation(_dword to, _dword roomID, _dword chatServerID, _dword answer, const void* data,
                                    _dword length)
{
    // Uses the same record layout as the invitation, with the room's name, password and values
    // left zero.
    Invitation invitation;
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_ROOM, roomID);
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_ANSWER, answer);
    WriteAt<_dword>(invitation.m_Bytes, BP_INVITE_SERVER, chatServerID);
    return SendBuddyData(m_pFramework->GetLocalID(), to, _DATA_ANSWER, invitation.m_Bytes, _INVITATION_SIZE, data,
                         length);
}

_bool BuddyClient::SendChat(_dword to, const _char* text)
{
    // One unit more than the limit, zero-filled, so even a text of 255 characters keeps its
    // terminator.
    _char units[_MAX_CHAT_CHARACTERS + 1] = {};
    const _dword length = text != _null ? Tessik::StringQuery::LengthWithin(text, _MAX_CHAT_CHARACTERS) : 0;
    Tessik::Memory::MemCpy(units, text, length * sizeof(_char));
    // The terminator is sent too: "Hi" takes 6 bytes, and a null or empty text takes 2.
    return SendBuddyData(m_pFramework->GetLocalID(), to, _DATA_CHAT, units, (length + 1) * sizeof(_char), _null, 0);
}

_bool BuddyClient::SendDataToUser(_dword to, _dword value, const void* data, _dword length)
{
    const _dword bytes = data != _null ? length : 0;
    const _qword size = (_qword) BP_TRANSFER_FIXED + bytes;
    if (size > _MAX_REQUEST)
    {
        LogError(L"SendDataToUser %d, Too Long: %d", to, bytes);
        return _false;
    }
    _byte* request = GetSendBuffer((_dword) size);
    if (request == _null)
        return _false;
    ZeroFill(request, (_dword) size);
    WriteHeader(request, BP_OP_TRANSFER, 2, 0);
    WriteAt<_dword>(request, 8, to);
    WriteAt<_dword>(request, BP_TRANSFER_VALUE, value);
    // The array header has to be prepared for exactly the bytes copied below, because
    // HandleSendDataToUserReq finds them through its length and its mOffset, counted from the
    // start of the array.
    reinterpret_cast<QLFC::Utils::LSArray<_byte>*>(request + BP_TRANSFER_ARRAY)->Prepare(bytes);
    if (bytes != 0)
        Tessik::Memory::MemCpy(request + BP_TRANSFER_FIXED, data, bytes);
    // Goes to a server of the relay type, not to the buddy master that receives the other buddy
    // requests.
    return SendDataToServer(_RELAY_SERVER_TYPE, request, (_dword) size, L"SendDataToUser %d, size: %d", to,
                            (_dword) size);
}

_dword BuddyClient::SendDataToUserByName(const _char* accountName, _dword value, const void* data, _dword length)
{
    // The account id is not known yet, so the name, the value and a copy of the data wait in
    // m_PendingSends until the lookup is answered through OnAccountIDResolved.
    PendingSend pending = { Tessik::String(accountName != _null ? accountName : L""), value,
                            Tessik::Array<_byte>(20, 10) };
    const _byte* bytes = static_cast<const _byte*>(data);
    // Copies the bytes because the caller's buffer need not outlive this call. Null data is kept
    // as an empty array, whatever the length says.
    for (_dword i = 0; bytes != _null && i < length; i++)
        pending.m_Data.Append(bytes[i]);
    // Queued before the lookup starts, so the entry is in place whenever the answer comes.
    m_PendingSends.Append(pending);
    return m_pFramework->LookUpAccountID(_LOOKUP_SEND_DATA, pending.m_AccountName.Text());
}

// Kinds 1 and 2 carry the invitation record, kind 3 a text of at most 255
// characters; data shorter than its kind needs is dropped with a line.
void BuddyClient::HandleBuddyData(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword from = ReadAt<_dword>(data, 8);
    const _dword size = ReadAt<_dword>(data, 20);
    // Must come before the kind is read at 24, and it keeps the subtractions of BP_DATA_KIND_SIZE
    // below from wrapping.
    if (size < BP_DATA_KIND_SIZE)
    {
        LogError(L"HandleBuddyDataRecv, Kind: %d, Data Too Short: %d", data[16], size);
        return;
    }
    const _dword kind = ReadAt<_dword>(data, 24);
    const _bool invitation = kind == _DATA_INVITATION || kind == _DATA_ANSWER;
    // Without the whole record, extraLength below would wrap to a huge number. A size of exactly
    // BP_DATA_KIND_SIZE + 116 is valid and means no extra data.
    if (invitation && size < BP_DATA_KIND_SIZE + _INVITATION_SIZE)
    {
        LogError(L"HandleBuddyDataRecv, Kind: %d, Data Too Short: %d", kind, size);
        return;
    }
    const _byte* record = data + BP_DATA_OFFSET;
    if (kind == _DATA_CHAT)
    {
        const _dword bytes = size - BP_DATA_KIND_SIZE;
        // The cap is 255 * 2 = 510 bytes: a text of 600 bytes is cut to 510, one of 6 is kept
        // whole.
        const _dword kept = bytes > _MAX_CHAT_CHARACTERS * sizeof(_char) ? _MAX_CHAT_CHARACTERS * sizeof(_char) : bytes;
        const Tessik::String text = TextOfBytes(record, kept);
        LogRecvNoResult(sender, L"OnBuddyChatReq,From: %d,  %s", from, text.Text());
        if (m_pUI != _null)
            m_pUI->OnBuddyChat(from, text.Text());
        return;
    }
    // Kinds other than 1, 2 and 3 end here without a log line.
    if (!invitation)
        return;
    const _dword roomID = ReadAt<_dword>(record, BP_INVITE_ROOM);
    const _dword chatServerID = ReadAt<_dword>(record, BP_INVITE_SERVER);
    const _dword extraLength = size - BP_DATA_KIND_SIZE - _INVITATION_SIZE;
    // Points into the received message, not to a copy, and is null when nothing follows the
    // record.
    const _byte* extra = extraLength != 0 ? record + _INVITATION_SIZE : _null;
    if (kind == _DATA_ANSWER)
    {
        LogRecvNoResult(sender, L"OnBuddyInvitedToRoomResponse, RoomID: %d, Server: %d, inviter: %d, bufferlen: %d",
                        roomID, chatServerID, from, extraLength);
        if (m_pUI != _null)
            m_pUI->OnBuddyInviteAnswer(roomID, chatServerID, from, ReadAt<_dword>(record, BP_INVITE_ANSWER), extra,
                                       extraLength);
        return;
    }
    LogRecvNoResult(sender, L"OnBuddyInvitedToRoom, RoomiD: %d, Server: %d, inviter: %d, bufferlen: %d", roomID,
                    chatServerID, from, extraLength);
    // Name and password are read by field width, since a full field has no terminator. The strings
    // are locals, so the texts handed to the user last only for the callback.
    const Tessik::String name = TextOfBytes(record + BP_INVITE_NAME, BP_INVITE_NAME_CHARACTERS * sizeof(_char));
    const Tessik::String password =
        TextOfBytes(record + BP_INVITE_PASSWORD, BP_INVITE_PASSWORD_CHARACTERS * sizeof(_char));
    if (m_pUI != _null)
        m_pUI->OnBuddyInviteToRoom(roomID, chatServerID, from, ReadAt<_dword>(record, BP_INVITE_ROOM_VALUE),
                                   name.Text(), record[BP_INVITE_ROOM_BYTE], password.Text(), extra, extraLength);
}

void BuddyClient::HandleSendDataToUserReq(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    // Offset 8 holds the sending user here, while SendDataToUser writes the destination there.
    const _dword from = ReadAt<_dword>(data, 8);
    const _dword value = ReadAt<_dword>(data, BP_TRANSFER_VALUE);
    const QLFC::Utils::LSArray<_byte>* array =
        reinterpret_cast<const QLFC::Utils::LSArray<_byte>*>(data + BP_TRANSFER_ARRAY);
    const _dword bytes = (_dword) array->DataLength();
    LogRecvNoResult(sender, L"SendDataToUserReq User:%d, Length: %d", from, bytes);
    // The start is taken from the array's own offset, not assumed to be BP_TRANSFER_FIXED. Empty
    // data is reported as null with length 0.
    const _byte* first = bytes != 0 ? data + BP_TRANSFER_ARRAY + array->mOffset : _null;
    if (m_pUI != _null)
        m_pUI->OnSendDataToUserReq(from, value, first, bytes);
}

void BuddyClient::HandleSendDataToUserRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword userID = ReadAt<_dword>(data, 8);
    // The answer carries its result at the offset where the request carries the caller's value.
    const _dword result = ReadAt<_dword>(data, BP_TRANSFER_VALUE);
    LogRecv(result, sender, L"SendDataToUserRes User:%d ", userID);
    if (m_pUI != _null)
        m_pUI->OnSendDataToUserRes(result, userID);
}

}
