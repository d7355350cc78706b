#pragma once

#include <QWidget>

#include <functional>

namespace nuvora {

class NuvoraButton;

// The first-run placeholder of the menu panel, shown in place of the card list
// while there is no account: the brand signal in a soft accent circle, a headline,
// a two-line hint, the one primary button that leads to adding the first account
// (it runs `action`, the panel's open-settings action) and a note that the data
// stays on this computer. It fills the width it is given, its content centred
// with room above and below.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(std::function<void()> action, QWidget *parent = nullptr);

    NuvoraButton *button() const { return m_button; }

private:
    class Mark;

    std::function<void()> m_action;
    NuvoraButton *m_button;
};

} // namespace nuvora
