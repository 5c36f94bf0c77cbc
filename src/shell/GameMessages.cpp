#include "shell/GameMessages.h"

namespace {
std::vector<SPostedMessage>& Posted() {
    static std::vector<SPostedMessage> posted;
    return posted;
}
}  // namespace

void PostMessageWithSubjectAnd1ArgAt(int kind, int subject, const std::string& text, const std::string& arg,
                                     int target) {
    Posted().push_back({kind, subject, {text, arg}, target});
}

void PostMessageWithSubjectAnd2ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      int target) {
    Posted().push_back({kind, subject, {first, second}, target});
}

void PostMessageWithSubjectAnd3ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      const std::string& third, int target) {
    Posted().push_back({kind, subject, {first, second, third}, target});
}

void PostMessageWithSubjectAnd4ArgsAt(int kind, int subject, const std::string& first, const std::string& second,
                                      const std::string& third, const std::string& fourth, const std::string& fifth,
                                      int target) {
    Posted().push_back({kind, subject, {first, second, third, fourth, fifth}, target});
}

const std::vector<SPostedMessage>& GetPostedMessages() {
    return Posted();
}

void ClearPostedMessages() {
    Posted().clear();
}
