// The posters of game messages: a kind, the country the message is about, its argument texts and
// the map target (a province id or position) that the message's go-to button shows. Until the
// message log and boxes take them, the posted messages are kept in order for whoever reads them.
#pragma once

#include <string>
#include <vector>

struct SPostedMessage {
    int kind = 0;
    int subject = 0;  // country id
    std::vector<std::string> args;
    int target = 0;
};

void PostMessageWithSubjectAnd1ArgAt(int kind, int subject, const std::string& text, const std::string& arg,
                                     int target);
void PostMessageWithSubjectAnd2ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      int target);
void PostMessageWithSubjectAnd3ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      const std::string& third, int target);
void PostMessageWithSubjectAnd4ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      const std::string& third, const std::string& fourth, const std::string& fifth,
                                      int target);

// Messages about a country with one to four argument texts (the spy reports), and with a
// subject country, a leading form text and one or two arguments.
void PostMessageWith1Arg(int kind, int country, const std::string& first);
void PostMessageWith2Args(int kind, int country, const std::string& first, const std::string& second);
void PostMessageWith3Args(int kind, int country, const std::string& first, const std::string& second,
                          const std::string& third);
void PostMessageWith4Args(int kind, int country, const std::string& first, const std::string& second,
                          const std::string& third, const std::string& fourth);
void PostMessageWithSubjectAnd1Arg(int kind, int subject, const std::string& text, const std::string& arg);
void PostMessageWithSubjectAnd2Args(int kind, int subject, const std::string& text, const std::string& first,
                                    const std::string& second);

// The messages posted since the last clear, oldest first.
const std::vector<SPostedMessage>& GetPostedMessages();
void ClearPostedMessages();
