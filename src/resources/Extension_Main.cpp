/*
 * Keeps the game's extension packages in one shared list, loads them from their section and finds
 * functions by name.
 */
#include "resources/Extension_Main.h"

#include "resources/Resource_List.h"
#include "support/Support_Stream.h"

namespace quillon {

std::vector<std::unique_ptr<CExtensionPackage>>& ExtensionPackages() {
    static std::vector<std::unique_ptr<CExtensionPackage>> packages;
    return packages;
}

bool LoadExtensionSection(CStream& stream) {
    auto& packages = ExtensionPackages();
    packages.clear();
    if (stream.ReadInteger() != kExtensionSectionVersion) return false;
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        auto package = std::make_unique<CExtensionPackage>();
        // A package joins the list after it has been read in full, so when one fails, those before
        // it remain.
        if (!package->Read(stream)) {
            ShowLoadMessage("Error in loading extension packages.");
            return false;
        }
        packages.push_back(std::move(package));
    }
    return true;
}

int32_t FindExtensionFunction(std::string_view name) {
    for (const auto& package : ExtensionPackages()) {
        for (const CExtensionFile& file : package->files) {
            for (const CExtensionFunction& f : file.functions) {
                // Reading a package trims its function names, so a name passed with blanks around
                // it finds nothing there.
                if (f.name == name) return f.id;
            }
        }
    }
    return -1;
}

}  // namespace quillon
