// A pending change of a minister of a country; the minister handlers complete it.
#pragma once

class CMinisterReplacement {
public:
    virtual ~CMinisterReplacement() = default;
};
