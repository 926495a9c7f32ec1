#include "code/Code_Function.h"

int main() {
    quillon::RegisterBuiltinFunctions();
    return 0;
}
