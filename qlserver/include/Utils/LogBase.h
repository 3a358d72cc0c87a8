// QLFC::Utils::LogBase: the slots of a log that has nothing to open and owns
// nothing; a log derived from it writes its lines in Log.
#pragma once

#include "Utils/ILog.h"

namespace QLFC
{
namespace Utils
{

class LogBase : public ILog
{
public:
    void Destroy(_dword) override {}
    _bool Open(_dword, _dword, _dword) override { return _true; }
    void Reserved2(_dword) override {}
    void Reserved3(_dword, _dword) override {}
    void Reserved4(_dword) override {}
};

}
}
