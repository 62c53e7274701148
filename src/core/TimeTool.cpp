/*
 * Turns a span into two-digit clock text by appending its parts to one static buffer, which
 * TakeText copies out and empties so that the next call starts from nothing. A span of 3905000 ms
 * gives "01:05:05".
 */
#include "core/TimeTool.h"

#include <cmath>

TimeSpan TimeSpan::FromSeconds(double seconds) {
    // Rounds to the nearest millisecond, where a bare cast would cut off: 0.0006 s becomes 1 ms,
    // not 0.
    return FromMilliseconds(static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

const std::string TimeTool::numberArray[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
std::string TimeTool::stringBuilder;

void TimeTool::AppendNumber(int value) {
    if (value < 0) value = 0;
    if (value < 10) {
        stringBuilder += numberArray[0];
        stringBuilder += numberArray[value];
    } else {
        // The second % 10 keeps the index inside numberArray for three-digit values: 456 gives 45,
        // then 5, and is written "56".
        stringBuilder += numberArray[value / 10 % 10];
        stringBuilder += numberArray[value % 10];
    }
}

std::string TimeTool::TakeText() {
    std::string text = stringBuilder;
    stringBuilder.clear();
    return text;
}

std::string TimeTool::GetHourTimeFormat(const TimeSpan& span) {
    AppendNumber(span.Hours());
    stringBuilder += ':';
    AppendNumber(span.Minutes());
    stringBuilder += ':';
    AppendNumber(span.Seconds());
    return TakeText();
}

std::string TimeTool::GetMinuteTimeFormat(const TimeSpan& span) {
    AppendNumber(span.Minutes());
    stringBuilder += ':';
    AppendNumber(span.Seconds());
    return TakeText();
}

std::string TimeTool::GetMillisecondsTimeFormat(const TimeSpan& span) {
    AppendNumber(span.Seconds());
    stringBuilder += ':';
    AppendNumber(span.Milliseconds());
    return TakeText();
}
