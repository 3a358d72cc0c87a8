// Typed-variable files: a tree saved as the operations that rebuild it.
#include "Source/Common/Formats/Variable.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Formats/VariableOperationSet.h"

namespace Tessik
{

_bool Variable::SaveFile(const Variable& root, StringPtr file, _bool pack)
{
    VariableOperationSet operations;
    // Paths written by AddVariable start below the root, so its own name and type need this
    // operation. It is applied before the definitions, which then fill the reset root.
    operations.AddRED(root.GetName(), root.GetType());
    operations.AddVariable(StringPtr(), StringPtr(), root, _false);
    ByteBuffer buffer;
    if (!operations.Write(buffer))
        return _false;
    // A text that does not shrink is saved as it is.
    if (pack)
        Compression::Compress(buffer, 1.0f);
    return FileSystem::Save(buffer.GetSize(), buffer.GetData(), file);
}

_bool Variable::LoadFile(StringPtr file, Variable& root)
{
    ByteBuffer buffer;
    if (!FileSystem::Open(file, buffer))
        return _false;
    VariableOperationSet operations;
    if (!operations.Parse(buffer.GetData(), buffer.GetSize()))
    {
        Trace::PrintError(L"[Variable] %s holds no operations\r\n", (const _char*) file);
        return _false;
    }
    // The root is first touched here, so a file that cannot be read or parsed leaves it as it was.
    // Apply keeps what it did before a failure, so a 0 from here can mean a partly changed tree.
    return operations.Apply(root);
}

}
