// Tessik::DataArchive: what every archive kind shares: its archive name and
// logic name, destruction through slot 0 and the progress rule of the
// enumerations.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Faces/IDataArchive.h"

namespace Tessik
{

class DataArchive : public IDataArchive
{
public:
    DataArchive();
    // Destroyed through Destroy; virtual so that Destroy reaches the kind.
    virtual ~DataArchive();

    DataArchive(const DataArchive&) = delete;
    DataArchive& operator=(const DataArchive&) = delete;

    void Destroy(_dword flags) override;
    const _char* GetArchiveName() override;
    const _char* GetLogicName() override;

protected:
    // Keeps the archive name lower-cased and the logic name by the mount rule.
    void SetNames(StringPtr archiveName, StringPtr logicName);
    // The progress of an enumeration after the index-th of number resources
    // (0-based): index / number; progress may be null.
    static void SetProgress(float* progress, _dword index, _dword number);
    static void SetProgressValue(float* progress, float value);

    String mArchiveName;
    String mLogicName;
};

}
