// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nInstance.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "platform/FileLocks.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Enough for any number of copies one user runs; the search stops there rather than loop
// forever over a folder where every lock file is taken.
constexpr int kHighestInstance = 9999;

int instanceNumber = -1;
std::string mainConfig;
std::unique_ptr<platform::FileLock> instanceLock;

enum class Claim { Taken, Held, Unavailable };

// Tries to hold the lock file of the number; the file is made when missing and left in place.
Claim ClaimNumber(int number) {
    const std::string lockPath = TempDataFolder + std::to_string(number) + ".lock";
    const int made = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (made < 0)
        return Claim::Unavailable;
    ::close(made);
    auto lock = std::make_unique<platform::FileLock>(lockPath, platform::FileLock::TryExistingFile);
    if (!lock->held())
        return Claim::Held;
    instanceLock = std::move(lock);
    return Claim::Taken;
}

bool HasSeparator(const std::string& text) {
    return text.find('/') != std::string::npos || text.find('\\') != std::string::npos;
}

} // namespace

int InstanceNumber() {
    return instanceNumber;
}

int CountInstances(const std::string& mainConfigFile) {
    mainConfig = mainConfigFile;
    instanceLock.reset();
    CreateFolderPath(WithoutTrailingSeparator(TempDataFolder));
    int chosen = -1;
    for (int number = 0; number <= kHighestInstance && chosen < 0; ++number) {
        switch (ClaimNumber(number)) {
        case Claim::Taken:
            chosen = number;
            break;
        case Claim::Held:
            break;
        case Claim::Unavailable:
            // A temporary-data folder where no lock file can be made: copies cannot tell each
            // other apart there, so this one goes on as the first, unguarded.
            if (number == 0)
                chosen = 0;
            else
                throw std::runtime_error("no instance lock file can be made");
            break;
        }
    }
    if (chosen < 0)
        throw std::runtime_error("every instance number is in use");
    instanceNumber = chosen;
    MakeInstanceFolder();
    return instanceNumber;
}

void MakeInstanceFolder() {
    TempDataFolder += std::to_string(instanceNumber);
    CreateFolderPath(TempDataFolder);
    AddBackslash(TempDataFolder);
    SetTempFolder(TempDataFolder);
}

void SetInstanceNumber(int number) {
    if (number == instanceNumber)
        return;
    instanceNumber = number;
    std::string folder = TempFolder();
    AddBackslash(folder);
    TempDataFolder = folder + std::to_string(number);
    AddBackslash(TempDataFolder);
    SetTempFolder(TempDataFolder);
}

std::string NotifyFileName() {
    // Before the copy counted itself in, the main configuration file of the run.
    const std::string config = mainConfig.empty() ? PathOfConfigFile() : mainConfig;
    std::string file = platform::GetPrivateProfileString("application", "user file", "none", config);
    if (file != "none" && !HasSeparator(file))
        file = BaseFolder + file;
    if (file == "none" || !PathIsUsable(file))
        file = ConfigFolder + "notify.ini";
    return file;
}

void PublishInstance(platform::WindowId mainWindow) {
    const std::string handle = std::to_string(mainWindow);
    platform::WritePrivateProfileString("instance", std::to_string(instanceNumber), handle, mainConfig);
    const std::string notify = NotifyFileName();
    platform::WritePrivateProfileString("Kartolo", "window handle", handle, notify);
    platform::WritePrivateProfileString(
        "Kartolo", "command", std::to_string(platform::RegisterWindowMessage("wm_kartolo")), notify);
}

void RemoveInstanceFolder() {
    EmptyFolder(TempDataFolder, false);
    ::rmdir(WithoutTrailingSeparator(TempDataFolder).c_str());
}

void ForgetInstance() {
    mainConfig.clear();
    instanceLock.reset();
}
