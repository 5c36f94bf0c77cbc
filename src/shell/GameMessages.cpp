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

void PostMessageWith1Arg(int kind, int country, const std::string& first) {
    Posted().push_back({kind, country, {first}, 0});
}

void PostMessageWith2Args(int kind, int country, const std::string& first, const std::string& second) {
    Posted().push_back({kind, country, {first, second}, 0});
}

void PostMessageWith3Args(int kind, int country, const std::string& first, const std::string& second,
                          const std::string& third) {
    Posted().push_back({kind, country, {first, second, third}, 0});
}

void PostMessageWith4Args(int kind, int country, const std::string& first, const std::string& second,
                          const std::string& third, const std::string& fourth) {
    Posted().push_back({kind, country, {first, second, third, fourth}, 0});
}

void PostMessageWithSubjectAnd1Arg(int kind, int subject, const std::string& text, const std::string& arg) {
    Posted().push_back({kind, subject, {text, arg}, 0});
}

void PostMessageWithSubjectAnd2Args(int kind, int subject, const std::string& text, const std::string& first,
                                    const std::string& second) {
    Posted().push_back({kind, subject, {text, first, second}, 0});
}

const std::vector<SPostedMessage>& GetPostedMessages() {
    return Posted();
}

void ClearPostedMessages() {
    Posted().clear();
}
