// CFlags: the named game flags that scripted events set and test. The scripted-event rules
// complete it.
#pragma once

#include <map>
#include <string>

class CFlags {
public:
    bool IsSet(const std::string& name) const { return m_flags.count(name) != 0; }
    void Set(const std::string& name) { m_flags[name] = 1; }
    void Clear(const std::string& name) { m_flags.erase(name); }

private:
    std::map<std::string, int> m_flags;
};
