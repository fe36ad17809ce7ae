/*
 * Keeps each message before choosing its answer, so a test can check both; queued answers go out
 * first in, first out, before the default for the buttons.
 */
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
    return DefaultAnswer(message.buttons);
}

QStringList RecordingMessages::Texts() const
{
    QStringList texts;
    for (const Message& message : shown_)
        texts.append(message.text);
    return texts;
}

} // namespace telva::test
