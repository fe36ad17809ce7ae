#include "RecordingServices.h"

namespace telva::test {

MessageAnswer RecordingMessages::Show(const Message& message)
{
    shown_.append(message);
    if (!answers_.empty()) {
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    switch (message.buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

QStringList RecordingMessages::Texts() const
{
    QStringList texts;
    for (const Message& message : shown_)
        texts.append(message.text);
    return texts;
}

} // namespace telva::test
