#include "app/Runner_Form.h"

#include <cstdio>
#include <exception>
#include <fstream>

#include "code/Code_Constant.h"
#include "debug/Code_Error.h"
#include "graphics/Graphics_Window.h"
#include "platform/Message_Box.h"
#include "platform/Platform.h"
#include "resources/Resource_Sections.h"
#include "runner/DataNew_Class.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Temp_Directory.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"
#include "sound/Sound_DirectX.h"
#include "support/Support_Stream.h"

namespace fs = std::filesystem;

namespace quillon {

namespace {

const char* const kCannotRead = "Error: Cannot read the game file.";
const char* const kNotValid = "Error: Not a valid game file.";
const char* const kWrongVersion = "Error: Wrong version number.";
const char* const kResourceError = "Error: Error in resource data.";
const char* const kCorrupted = "Failed to load the game data. File seems corrupted.";
const char* const kUnexpected = "Unexpected error occured when running the game.";

struct Section {
    int progress;
    const char* text;
    bool (*read)(CStream&);
};

// The sections of the main block, in file order, with the progress shown before each.
const Section kSections[] = {
    {0, "Loading extension packages", LoadExtensionSection},
    {5, "Loading triggers", LoadTriggerSection},
    {6, "Loading constants", LoadConstantSection},
    {7, "Loading sounds", LoadSoundSection},
    {10, "Loading sprites", LoadSpriteSection},
    {23, "Loading backgrounds", LoadBackgroundSection},
    {30, "Loading paths", LoadPathSection},
    {32, "Loading scripts", LoadScriptSection},
    {34, "Loading fonts", LoadFontSection},
    {36, "Loading time lines", LoadTimeLineSection},
    {38, "Loading objects", LoadObjectSection},
    {40, "Loading rooms", LoadRoomSection},
    {43, "Loading included files", LoadIncludedFileSection},
    {45, "Loading help", LoadGameInformation},
    {47, "Loading library init code", LoadLibraryInitCode},
    {49, "Loading room order", LoadRoomOrder},
};

bool ExportIncludedFiles() {
    ExportAllIncludedFiles(TempDirectory());
    return true;
}

bool DefineConstants() {
    InstallResourceNameFinder();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const RGameConstant& constant : GameConstants()) pairs.emplace_back(constant.name, constant.value);
    std::string message;
    if (DefineGameConstants(pairs, message)) return true;
    platform::ShowMessageBox(message);
    return false;
}

// Headless, the null output (mixed in real time, never heard) stands in for the device,
// so sounds keep their timing without being heard.
bool PrepareSounds() {
    InitSound(*platform::ActiveBackend().audio);
    SetGlobalVolume(1);
    return PrepareAllSounds();
}

struct PreparationStep {
    int progress;
    const char* text;
    bool (*run)();
    const char* failure;  // nullptr: the step cannot fail
};

// The preparation after loading. A step without a function has nothing to do in this
// build (its subsystem prepares itself on first use or is not present).
const PreparationStep kPreparation[] = {
    {50, "Extracting included files", ExportIncludedFiles, nullptr},
    {55, "Preparing extension pacakges", nullptr, "Failed to prepare extension packages."},
    {60, "Preparing constants", DefineConstants, "Failed to define the constants."},
    {61, "Preparing triggers", CompileTriggers, "Failed to prepare triggers."},
    {62, "Compiling scripts", CompileScripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", CompileTimeLines, "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", CompileObjects, "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", PrepareSounds, nullptr},
    {90, "Preparing graphics", PrepareGraphics, nullptr},
};

// The carried library is saved under its own name only: a name with folders in it must
// not place a file outside the temporary directory.
void SaveCarriedLibrary(const std::string& name, const CStream& bytes) {
    const fs::path fileName = fs::path(name).filename();
    if (TempDirectory().empty() || fileName.empty() || fileName == "." || fileName == "..") return;
    std::ofstream file(TempDirectory() / fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.Bytes().data()), std::streamsize(bytes.Size()));
}

}  // namespace

void ShowStartupError(const std::string& message) { platform::ShowMessageBox(message, true); }

bool ReadGameFile(const fs::path& gameFile) {
    Runner().game_file = gameFile;
    Runner().title = gameFile.stem().string();
    std::unique_ptr<CStream> stream;
    try {
        stream = CStream::FromFile(gameFile.string());
    } catch (const StreamError&) {
        ShowStartupError(kCannotRead);
        return false;
    }
    // The data starts at the first candidate offset that holds the magic number. A file
    // that ends before a whole number could be read there holds no game data.
    size_t position = kFirstDataOffset;
    for (;;) {
        if (position + 4 > stream->Size()) {
            ShowStartupError(kNotValid);
            return false;
        }
        stream->Seek(position);
        if (stream->ReadInteger() == kGameMagic) break;
        position += kDataOffsetStep;
    }
    return ReadGameData(*stream);
}

bool ReadGameData(CStream& stream) {
    if (stream.ReadInteger() != kHeaderVersion) {
        ShowStartupError(kWrongVersion);
        return false;
    }
    Runner().debug_mode = stream.ReadBoolean();
    if (!ReadSettings(stream)) {
        ShowStartupError(kResourceError);
        return false;
    }
    ReportProgress(1, "Reading data");
    OpenLoadingForm(Runner().debug_mode, ScreenWidth(), ScreenHeight());
    const std::string libraryName = stream.ReadString();
    SaveCarriedLibrary(libraryName, *stream.ReadCompressed());
    return LoadResources(stream);
}

bool LoadResources(CStream& stream) {
    std::unique_ptr<CStream> plain = Unscramble(stream);
    CStream& s = *plain;
    const int32_t filler = s.ReadInteger();
    if (filler < 0) throw StreamError("negative filler count");
    s.Skip(size_t(filler) * 4);
    s.ReadInteger();  // reserved
    Runner().game_id = s.ReadInteger();
    s.ReadBytes(Runner().game_guid.data(), Runner().game_guid.size());
    SetLoadMessageSink([](std::string_view message) { platform::ShowMessageBox(message); });
    for (const Section& section : kSections) {
        ReportProgress(section.progress, section.text);
        if (!section.read(s)) {
            ShowStartupError(kResourceError);
            return false;
        }
    }
    return true;
}

bool PrepareGame() {
    platform::SetProcessPriority(Settings().priority);
    for (const PreparationStep& step : kPreparation) {
        ReportProgress(step.progress, step.text);
        if (step.run != nullptr && !step.run()) {
            if (step.failure != nullptr) ShowStartupError(step.failure);
            return false;
        }
    }
    ReportProgress(100, "Ready");
    CloseLoadingForm();
    return true;
}

bool LoadAndRun(const fs::path& gameFile) {
    try {
        if (!ReadGameFile(gameFile)) return false;
    } catch (const std::exception&) {
        // Truncated data, a corrupt compressed block, or counts too large to hold.
        ShowStartupError(kCorrupted);
        return false;
    }
    try {
        if (!PrepareGame()) return false;
    } catch (const std::exception&) {
        ShowStartupError(kUnexpected);
        return false;
    }
    try {
        RunGame();
    } catch (const std::exception&) {
        // Once the game runs, a failure such as running out of memory ends it as a fatal
        // error does: start-up itself succeeded.
        ShowStartupError(kUnexpected);
        Errors().aborting = true;
    }
    return true;
}

void CleanUp() {
    FinishSound();
    ReleaseGraphics();
    CloseGameWindow();
    // Stops the desktop's video too: no driver thread outlives the run.
    platform::ChooseBackend(true);
    RemoveAllIncludedFiles(TempDirectory());
}

}  // namespace quillon
