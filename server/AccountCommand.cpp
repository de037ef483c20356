/*
 * Runs one account action against the server's own account store and turns the outcome into an
 * exit code. The command line is parsed here first, then the options that choose the database are
 * handed on to ServerSettings, and the store is opened before the action is looked at. Each
 * failure goes through fail, which prints one line and yields 2; success yields 0.
 */
#include "server/AccountCommand.h"

#include "server/OnlineServices.h"
#include "server/auth/Passwords.h"
#include "server/auth/SocialId.h"
#include "server/db/AccountStore.h"
#include "server/http/ProfilePicture.h"

#include <QCommandLineParser>
#include <QFile>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kMaxPassword = 256;

// One line of standard input; a terminal is asked without echo.
bool readPassword(std::FILE* in, std::FILE* err, QString* out) {
    const int fd = fileno(in);
    const bool tty = isatty(fd);
    termios saved{};
    if (tty) {
        std::fputs("Password: ", err);
        std::fflush(err);
        tcgetattr(fd, &saved);
        // Only the echo bit differs from the saved settings, so line editing still works while the
        // password is typed.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSANOW, &quiet);
    }
    // Room for kMaxPassword bytes, the line end and the terminating zero that fgets adds.
    char buffer[kMaxPassword + 2] = {};
    const bool got = std::fgets(buffer, sizeof buffer, in) != nullptr;
    if (tty) {
        // Restored before the result of the read is examined, so the terminal gets its echo back
        // on end of input too.
        tcsetattr(fd, TCSANOW, &saved);
        std::fputs("\n", err);
    }
    if (!got)
        return false;
    QString line = QString::fromUtf8(buffer);
    // Strips both kinds of line end, so input piped from a file with CRLF gives the same password.
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    *out = line;
    return true;
}

int fail(std::FILE* err, const QString& message) {
    std::fprintf(err, "kestrel-server account: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int runAccountCommand(const QStringList& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    parser.addOptions({
        {"config", "Configuration file.", "file"},
        {"data-dir", "Data folder.", "dir"},
        {"database", "Database URL.", "url"},
        {"name", "Display name of a new account.", "name"},
        {"id", "Social id of a new account (15 to 17 digits; made up when left out).", "id"},
        {"picture", "Profile picture of a new account (PNG or JPEG).", "file"},
    });
    // arguments: the program, "account", the action, its values and options
    if (!parser.parse(arguments))
        return fail(err, parser.errorText());
    QStringList positional = parser.positionalArguments();
    if (positional.value(0) != QLatin1String("account") || positional.size() < 2)
        return fail(err, QStringLiteral("usage: account add --name NAME [--id ID] [--picture FILE] | "
                                        "account friend ID ID"));
    const QString action = positional.value(1);

    ServerSettings settings;
    // ServerSettings gets a rebuilt list with just the program name and the three shared options.
    // For example, `--config a.conf --name Bob` is passed on as `--config a.conf`, because --name
    // belongs to this command alone.
    QStringList serverArgs{arguments.value(0)};
    for (const char* option : {"config", "data-dir", "database"})
        if (parser.isSet(QLatin1String(option)))
            serverArgs << QStringLiteral("--") + QLatin1String(option) << parser.value(QLatin1String(option));
    QString error;
    if (!settings.parseArguments(serverArgs, &error))
        return fail(err, error);
    OnlineServices services(settings);
    if (!services.open(&error))
        return fail(err, error);
    AccountStore& accounts = services.accounts();

    // The count includes "account" and the action itself, so "add" takes no further plain values.
    if (action == QLatin1String("add") && positional.size() == 2) {
        const QString name = parser.value("name").trimmed();
        if (name.isEmpty() || name.size() > 64)
            return fail(err, QStringLiteral("--name: 1 to 64 characters"));
        const QString id = parser.isSet("id") ? parser.value("id") : SocialId::generate();
        // A generated id passes through the same check as a given one.
        if (!SocialId::isValid(id))
            return fail(err, QStringLiteral("--id: a social id has 15 to 17 digits"));
        QByteArray picture = ProfilePicture::makeDefault(id);
        if (parser.isSet("picture")) {
            QFile file(parser.value("picture"));
            if (!file.open(QIODevice::ReadOnly))
                return fail(err, QStringLiteral("cannot read %1").arg(file.fileName()));
            // Reading one byte past the limit is enough to tell that a file is too large without
            // loading all of it.
            picture = file.read(ProfilePicture::MAX_BYTES + 1);
            if (picture.size() > ProfilePicture::MAX_BYTES || ProfilePicture::typeOf(picture).isEmpty())
                return fail(err, QStringLiteral("--picture: a PNG or JPEG file of at most 256 KiB"));
        }
        QString password;
        // The password is asked for last, so a wrong name, id or picture is reported before the
        // user has to type anything.
        if (!readPassword(in, err, &password) || password.isEmpty() || password.size() > kMaxPassword)
            return fail(err, QStringLiteral("a password (one line of standard input) is needed"));
        // The store receives the result of Passwords::hash, not the typed password. An id already
        // in use is reported separately from a storage error.
        const AccountStore::AddOutcome outcome =
            accounts.addAccount({id, name, Passwords::hash(password)},
                                {picture, ProfilePicture::typeOf(picture)}, services.now());
        if (outcome == AccountStore::AddOutcome::Exists)
            return fail(err, QStringLiteral("an account %1 exists already").arg(id));
        if (outcome == AccountStore::AddOutcome::Failed)
            return fail(err, QStringLiteral("the account could not be stored"));
        std::fprintf(out, "account %s added\n", qPrintable(id));
        return 0;
    }
    // Four values: "account", "friend" and the two ids.
    if (action == QLatin1String("friend") && positional.size() == 4) {
        const QString a = positional[2], b = positional[3];
        if (!SocialId::isValid(a) || !SocialId::isValid(b) || a == b)
            return fail(err, QStringLiteral("friend: two different social ids"));
        if (!accounts.addFriendship(a, b))
            return fail(err, QStringLiteral("both accounts must exist"));
        std::fprintf(out, "accounts %s and %s are friends\n", qPrintable(a), qPrintable(b));
        return 0;
    }
    return fail(err, QStringLiteral("unknown account action"));
}
