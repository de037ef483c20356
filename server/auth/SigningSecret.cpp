/*
 * Finds the token signing key: a non-empty setting wins, and otherwise a file in the data folder
 * is created or read. Creation is tried first, and an existing file leads to the reading path.
 * Both paths return the file's text itself as the key, so the first start and later ones sign
 * alike.
 */
#include "server/auth/SigningSecret.h"

#include "server/ServerLog.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readAll(int fd, QByteArray* out) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out->append(buffer, n);
        // The cap is tested after each block: eight full blocks of 512 bytes pass, and one more
        // byte fails.
        if (out->size() > 4096)
            return false;
    }
}

} // namespace

std::optional<QByteArray> SigningSecret::load(const QString& setting, const QString& dataDir,
                                              QString* error) {
    if (!setting.isEmpty())
        return setting.toUtf8();
    const QString path = QDir(dataDir).filePath(QStringLiteral("token-secret"));
    const QByteArray name = QFile::encodeName(path);
    // made at once with its final mode: no moment in which others could read it
    int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        QByteArray secret(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), 8);
        // The key is the hex text, 64 characters for 32 bytes, and is not decoded back.
        const QByteArray text = secret.toHex();
        const bool written =
            ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file is removed, or the next start would find it and take the reading
        // path.
        if (!written) {
            ::unlink(name.constData());
            *error = QStringLiteral("cannot write %1").arg(path);
            return std::nullopt;
        }
        qCInfo(lcServer) << "[SigningSecret] made a new token secret in" << path;
        return text;
    }
    if (errno != EEXIST) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return std::nullopt;
    }
    // O_NOFOLLOW makes a symbolic link in the file's place an error.
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
        qCWarning(lcServer) << "[SigningSecret]" << path << "was readable by others; now by its owner only";
        ::fchmod(fd, 0600);
    }
    QByteArray text;
    const bool read = readAll(fd, &text);
    ::close(fd);
    // Trimming lets a file that ends in a newline give the same key as one without.
    text = text.trimmed();
    if (!read || text.size() < 32) {
        *error = QStringLiteral("%1 holds no usable secret").arg(path);
        return std::nullopt;
    }
    return text;
}
