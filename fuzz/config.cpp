// The configuration files: the game's server-config.xml and the server's settings file. The first
// byte picks which, the rest is the file. What is accepted must be usable: ports in range, the
// server's limits within the bounds its settings allow.

#include "engine/net/ClientConfig.h"
#include "fuzz/FuzzSupport.h"
#include "server/ServerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kf::fuzz::quiet();
    int kind = 0;
    QByteArray file;
    if (!kf::fuzz::select(data, size, 2, &kind, &file))
        return 0;
    QString error;
    if (kind == 0) {
        if (!kf::ClientConfig::parse(file, &error))
            KF_FUZZ_CHECK(!error.isEmpty());
    } else {
        ServerSettings settings;
        if (settings.loadData(file, QStringLiteral("fuzz.xml"), &error)) {
            KF_FUZZ_CHECK(settings.maxRequestBytes >= 1024 && settings.maxRequestBytes <= 256 * 1024);
            KF_FUZZ_CHECK(settings.maxUserVariableBytes <= 16 * 1024);
            KF_FUZZ_CHECK(!settings.zoneName.isEmpty());
        } else {
            KF_FUZZ_CHECK(!error.isEmpty());
        }
    }
    return 0;
}
