#include "app/Builtin_Tables.h"

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "code/Variable_BuiltIn.h"
#include "library/Function_Data_Structures.h"
#include "library/Function_File.h"
#include "library/Function_Math.h"
#include "library/Function_Misc.h"
#include "library/Function_Resource.h"
#include "runtime/Event_Main.h"
#include "runtime/Function_Instance.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Store_Reset.h"

namespace quillon {

void RegisterBuiltins() {
    if (BuiltinFunctions().empty()) {
        // One line per module, in registration order.
        AddFunctions(MathFunctions());
        AddFunctions(DataStructureFunctions());
        AddFunctions(FileFunctionTable());
        AddFunctions(ResourceFunctions());
        AddFunctions(MiscFunctionTable());
        AddFunctions(EventFunctions());
        AddFunctions(RoomFunctions());
        AddFunctions(InstanceFunctions());
    }
    if (BuiltinVariables().empty()) {
        RegisterBuiltinVariables();
        RegisterInstanceVariables();
    }
    RegisterBuiltinConstants();
    InstallErrorSink();

    // The stores, in reset order.
    AddStore(ResetScope::kGameStart, RandomizeSeed);
}

}  // namespace quillon
