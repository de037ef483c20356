#pragma once

#include "game/ui/popup/PopUp.h"

#include <QString>
#include <QVector>

namespace kf {
class Button;
class PickerList;
class ScrollList;
class TouchEvent;
namespace proto {
class DataObject;
}
} // namespace kf
class PlayerBox;

// The leaderboard "leaderboard": the server's top ten by matches won or by kills. A picker chooses
// the table; every change of its choice asks the server for that table (database command 1 with
// "mw" or "k"), and each answer (the extension response "dbr" with "id" 1) replaces the rows as
// LeaderBoardRows reads them. Answers are read from its showing until its hiding. The list of rows
// is made only while the multiplayer client is connected (or once an answer comes).
class LeaderBoard : public PopUp {
    Q_OBJECT
public:
    static inline const QString MATCH_WON = QStringLiteral("mw");
    static inline const QString TOTAL_KILLS = QStringLiteral("k");
    static inline const QStringList ENTRIES{QStringLiteral("Matches Won"), QStringLiteral("Kills")};
    static constexpr double ListWidth = 730;
    static constexpr double ListHeight = 486;

    LeaderBoard();

    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    // Chooses a table by its index in ENTRIES (0 "Matches Won", 1 "Kills"); a change asks for it.
    void select(int index);
    int selectedIndex() const { return m_selected; }
    QString order() const { return m_selected == 1 ? TOTAL_KILLS : MATCH_WON; }
    // An extension response of the multiplayer client.
    void onExtensionResponse(const QString& command, const kf::proto::DataObject& params);

    kf::PickerList* picker() const { return m_picker; }
    kf::ScrollList* list() const { return m_list; }
    kf::Button* closeButton() const { return m_close; }
    // The rows shown now, in order.
    QVector<PlayerBox*> rows() const;
    bool isHiding() const { return m_hiding; }

private:
    void makeList();
    void onBackdropTouch(kf::TouchEvent& event);

    kf::Sprite* m_panel = nullptr;
    kf::PickerList* m_picker = nullptr;
    kf::ScrollList* m_list = nullptr;
    kf::Button* m_close = nullptr;
    double m_panelY = 0;
    int m_selected = -1;
    bool m_listening = false;
    bool m_hiding = false;
};
