// The posters of game messages: a kind, the country whose flag a box shows, the values of the
// text and, for some, the province the go-to button centres on or the object and side window
// the detail button opens. The kind's flags decide between a line of the message history and a
// message box (which always leaves a history line as well). A text value is a text for "%s" or
// a number for "%d".
#pragma once

#include "core/TextFormat.h"
#include "core/VQID.h"

#include <string>
#include <vector>

// The template PrepareMessageText built last and the message ShowGameMessage shows; code that
// calls the two directly formats the first into the second itself.
constexpr size_t kMessageBufferSize = 2048;
extern std::string g_messageTemplate;
extern std::string g_messageText;

// Builds the kind's template (box form or history-line form, as its box flag says) into
// g_messageTemplate, "%t" replaced; false when the kind is off or unknown.
bool PrepareMessageText(int kind);
// Shows g_messageText as a history line or as a box of the kind's class.
void ShowGameMessage(int kind, int country, int province, int window, const CVQID& identity);

void PostMessageWith1Arg(int kind, int country, const CFormatArg& a1);
void PostMessageWithSubjectAnd1Arg(int kind, int country, const CFormatArg& subject, const CFormatArg& a1);
void PostMessageWith2Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2);
void PostMessageWithSubjectAnd2Args(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                    const CFormatArg& a2);
void PostMessageWith3Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2, const CFormatArg& a3);
// The subject is taken and not used: the box gets an empty text in its place.
void PostMessageWithEmptySubjectAnd3Args(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                         const CFormatArg& a2, const CFormatArg& a3);
void PostMessageWith4Args(int kind, int country, const CFormatArg& a1, const CFormatArg& a2, const CFormatArg& a3,
                          const CFormatArg& a4);
void PostMessageWithSubjectAnd1ArgAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                     int province);
void PostMessageWithSubjectAnd2ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, int province);
void PostMessageWithSubjectAnd3ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, const CFormatArg& a3, int province);
void PostMessageWithSubjectAnd4ArgsAt(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                      const CFormatArg& a2, const CFormatArg& a3, const CFormatArg& a4,
                                      int province);
// The subject is taken and not used; the box opens the object in the side window.
void PostMessageWith1ArgAtPosition(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                   const CVQID& identity, int window);
// The history line of kinds 139, 141 and 143 takes the two values the other way round.
void PostMessageWith2ArgsAtPosition(int kind, int country, const CFormatArg& subject, const CFormatArg& a1,
                                    const CFormatArg& a2, const CVQID& identity, int window);

// Every post asked for, shown or not: the values in call order as texts, the province (0 for
// a poster without one), the window and identity of the detail posters. Only the newest few
// hundred posts and boxes are kept.
struct SPostedMessage {
    int kind = 0;
    int subject = 0;  // country id
    std::vector<std::string> args;
    int target = 0;
    int window = -1;
    CVQID identity{};
};

// The posts since the last clear, oldest first.
const std::vector<SPostedMessage>& GetPostedMessages();
void ClearPostedMessages();

// The message boxes ShowGameMessage made, until the boxes of the interface take them: the kind,
// its box class, the country, what the second button opens and the text (";" ends a paragraph).
struct SShownMessageBox {
    int kind = 0;
    int boxClass = 0;
    int country = 0;
    int province = -1;
    int window = -1;
    CVQID identity{};
    std::string text;
};
const std::vector<SShownMessageBox>& GetShownMessageBoxes();
void ClearShownMessageBoxes();
