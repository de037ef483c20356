// The local store as the game reads it at start-up (a file in the user's data folder that anything
// may have written): the store's JSON, the settings read from it and the stored profile inside it.

#include "engine/runtime/LocalStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/utils/Utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kf::fuzz::quiet();
    static QTemporaryDir folder;
    kf::LocalStore::setFolder(folder.path());
    QDir dir(folder.path());
    {
        QFile file(dir.filePath(Utils::STORE_NAME + QStringLiteral(".json")));
        KF_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Utils::readSO();
    // a file that does not parse is moved aside: clear the folder for the next input
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    return 0;
}
