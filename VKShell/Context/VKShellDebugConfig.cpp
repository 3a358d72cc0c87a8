// The developer options of DebugConfig.cfg: lines of a key token and up to four
// value tokens, every token lower-cased. An ordinary installation has no file.
#include "VKShell/Context/VKShellContext.h"

#include "Common/Array.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Core/INetworkManager.h"

namespace
{

const _dword _MAX_VALUES = 4;

struct OptionLine
{
    Tessik::String mKey;
    Tessik::String mValues[_MAX_VALUES];
    _dword mValueCount;
    // The first value as the file writes it, before lower-casing.
    Tessik::String mFirstAsWritten;

    const _char* Value(_dword index) const { return index < mValueCount ? (const _char*) mValues[index] : L""; }
    _dword Flag() const { return mValueCount > 0 && mValues[0] == L"true" ? 1 : 0; }
};

// Reads DebugConfig.cfg from the start folder; 0 when it is missing or unreadable.
_bool OpenDebugConfig(const VKShellContext& context, Tessik::TextReader& reader)
{
    Tessik::String path = context.mStartFolder + L"\\DebugConfig.cfg";
    return reader.LoadFile(path);
}

_bool ReadOptionLine(Tessik::TextReader& reader, OptionLine& line)
{
    if (!reader.ReadToken(line.mKey))
        return _false;
    line.mKey.Lowercase();
    line.mValueCount = 0;
    line.mFirstAsWritten = L"";
    while (line.mValueCount < _MAX_VALUES && reader.ReadTokenInLine(line.mValues[line.mValueCount]))
    {
        if (line.mValueCount == 0)
            line.mFirstAsWritten = line.mValues[0];
        line.mValues[line.mValueCount++].Lowercase();
    }
    Tessik::String rest;
    while (reader.ReadTokenInLine(rest))
        ;
    return _true;
}

// The trace mode that a tracelog value selects, or -1 to keep the current one.
_dword TraceModeOf(const OptionLine& line)
{
    const Tessik::StringPtr value = line.Value(0);
    if (value == L"" || value == L"true" || value == L"file")
        return Tessik::Trace::_MODE_LOGFILE;
    if (value == L"false" || value == L"none")
        return Tessik::Trace::_MODE_NONE;
    if (value == L"ide")
        return Tessik::Trace::_MODE_DEBUGGER;
    return (_dword) -1;
}

// The version without its leading "v" characters.
Tessik::String StripVersionPrefix(const _char* value)
{
    Tessik::String version(value);
    version.TrimLeft(L'v');
    return version;
}

// A boolean option lands either in the launch settings or in the context.
struct FlagOption
{
    const _char* mKey;
    _dword LaunchSettings::*mSetting;
    _dword VKShellContext::*mFlag;
};

const FlagOption sFlagOptions[] = {
    { L"enablecheat", &LaunchSettings::mEnableCheat, _null },
    { L"multishell", &LaunchSettings::mMultiShell, _null },
    { L"downloadpdb", &LaunchSettings::mDownloadPDB, _null },
    { L"keepoldfile", &LaunchSettings::mKeepOldFile, _null },
    { L"nopackage", &LaunchSettings::mNoPackage, _null },
    { L"nobackdownload", &LaunchSettings::mNoBackDownload, _null },
    { L"noshare", &LaunchSettings::mNoShare, _null },
    { L"nologin", &LaunchSettings::mNoLogin, _null },
    { L"debuglibrary", _null, &VKShellContext::mDebugLibrary },
    { L"debugresource", _null, &VKShellContext::mDebugResource },
    { L"debugupdate", _null, &VKShellContext::mDebugUpdate },
    { L"compresspacket", _null, &VKShellContext::mCompressPacket },
};

_bool ApplyFlagOption(VKShellContext& context, const OptionLine& line)
{
    for (const FlagOption& option : sFlagOptions)
    {
        if (line.mKey != option.mKey)
            continue;
        _dword& flag = option.mFlag != _null ? context.*option.mFlag : context.mLaunchSettings.*option.mSetting;
        flag = line.Flag();
        return _true;
    }
    return _false;
}

// The first known language empties the built-in list; each known one is added.
void ApplyLanguageOption(VKShellContext& context, const OptionLine& line, _bool& listReplaced)
{
    const Tessik::Language* language = Tessik::System::FindLanguage(line.Value(0));
    if (language == _null)
        return;
    if (!listReplaced)
        context.mLaunchSettings.mAllowedLanguages.RemoveAll();
    listReplaced = _true;
    context.mLaunchSettings.mAllowedLanguages.Append((int) language->mID);
}

// An address option's text as the network manager parses it (default type
// UDP); all zero without a network manager.
Tessik::Address ParseOptionAddress(const _char* text)
{
    Tessik::Address address = {};
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    if (network != _null)
        network->ParseAddress(&address, Tessik::Address::_TYPE_UDP, Tessik::String(text));
    return address;
}

// Server addresses: the lists gather every line, the launch settings' fields
// take the last one.
struct AddressOption
{
    const _char* mKey;
    Tessik::Array<Tessik::Address> VKShellContext::*mList;
    Tessik::Address LaunchSettings::*mField;
};

const AddressOption sAddressOptions[] = {
    { L"isaddress", &VKShellContext::mISAddresses, _null },
    { L"fsaddress", &VKShellContext::mFSAddresses, _null },
    { L"dsaddress", _null, &LaunchSettings::mDSAddress },
    { L"gsaddress", _null, &LaunchSettings::mGSAddress },
    { L"glsaddress", _null, &LaunchSettings::mGLSAddress },
};

_bool ApplyAddressOption(VKShellContext& context, const OptionLine& line)
{
    for (const AddressOption& option : sAddressOptions)
    {
        if (line.mKey != option.mKey)
            continue;
        const Tessik::Address address = ParseOptionAddress(line.Value(0));
        if (option.mList != _null)
            (context.*option.mList).Append(address);
        else
            context.mLaunchSettings.*option.mField = address;
        return _true;
    }
    return _false;
}

// The news address format keeps the letter case of the file: a web path may
// depend on it.
void ApplyTextOption(VKShellContext& context, const OptionLine& line)
{
    if (line.mKey == L"version" || line.mKey == L"debugversion")
        context.mForcedVersion = StripVersionPrefix(line.Value(0));
    else if (line.mKey == L"weburl")
        context.mNewsURLFormat = line.mFirstAsWritten;
    else if (line.mKey == L"standalone")
        context.mStandaloneManifest = line.Value(0);
    else if (line.mKey == L"fastrun")
        context.StartFastRun(line.Value(0), line.Value(1));
}

}

void VKShellContext::LoadTraceConfig()
{
    Tessik::TextReader reader;
    if (!OpenDebugConfig(*this, reader))
        return;
    OptionLine line;
    while (ReadOptionLine(reader, line))
    {
        if (line.mKey != L"tracelog")
            continue;
        const _dword mode = TraceModeOf(line);
        if (mode != (_dword) -1)
            Tessik::Trace::SetMode(mode);
        return;
    }
}

void VKShellContext::LoadDebugConfig()
{
    Tessik::TextReader reader;
    if (!OpenDebugConfig(*this, reader))
        return;
    OptionLine line;
    _bool languagesReplaced = _false;
    while (ReadOptionLine(reader, line))
    {
        if (line.mKey == L"language")
            ApplyLanguageOption(*this, line, languagesReplaced);
        else if (!ApplyFlagOption(*this, line) && !ApplyAddressOption(*this, line))
            ApplyTextOption(*this, line);
    }
    FinishDebugConfig();
    mLaunchSettings.mEnableCheat = 0;
}
