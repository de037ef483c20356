#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class Button;
class TextInput;
} // namespace kf

// The feedback pop-up "feedbackPopup": a free text of at most Constants::MAX_FEEDBACK_LENGTH
// characters, sent to the game server with database command 7. Made at each opening and destroyed
// after it hides; the text typed is not kept.
//
// Showing fades it in over 0.3 s and gives the text entry the focus. The close button hides it;
// the backdrop takes taps and does nothing with them. "Submit" with an empty text does nothing;
// otherwise the text goes to DBManager::saveFeedbackToServer, then the bubble "wifiError" while
// the multiplayer client is not connected (nothing was sent) or "feedbackSent" ("Thank you for
// your feedback !!"), and the pop-up hides: a fade out over 0.2 s, then "close". It sends and
// hides once.
class FeedbackPopup : public PopUp {
    Q_OBJECT
public:
    FeedbackPopup();

    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    void submit();

    kf::TextInput* textEntry() const { return m_entry; }
    kf::Button* submitButton() const { return m_submit; }
    kf::Button* closeButton() const { return m_close; }
    bool isHiding() const { return m_hiding; }

private:
    kf::TextInput* m_entry = nullptr;
    kf::Button* m_submit = nullptr;
    kf::Button* m_close = nullptr;
    bool m_hiding = false;
};
