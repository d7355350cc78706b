/*
 * Makes the small secondary labels used as notes; the session note is an ordinary info note with
 * fixed text, which can also be had on its own.
 */
#include "settings/TransferNote.h"

#include "kit/AppFont.h"
#include "kit/TextLabel.h"
#include "settings/SettingsMetrics.h"

namespace nuvora::TransferNote {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal textSize = 11;

} // namespace

TextLabel *info(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, textSize, AppFont::regular, parent);
    label->setForeground(ForegroundStyle::secondary);
    label->setLineSpacing(SettingsMetrics::noteLineSpacing);
    // Minimum makes the hinted height a floor: a layout may add room but not squeeze lines away.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QString sessionNoteText()
{
    return u"Codex 导入为只读查询会话，不共用原机的续期凭据。会话有效时可直接刷新；到期或平台要求验证时，需在新机重新登录。"
           u"Claude 是否继续有效由平台决定。"_s;
}

TextLabel *sessionNote(QWidget *parent) { return info(sessionNoteText(), parent); }

} // namespace nuvora::TransferNote
