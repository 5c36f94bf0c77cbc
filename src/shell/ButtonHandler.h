// CButtonHandler: the receiver of button clicks by id. The player runs the command of an
// interface or window button id; information windows forward the ids they do not swallow.
#pragma once

class CButtonHandler {
public:
    CButtonHandler() = default;
    virtual ~CButtonHandler() = default;
    CButtonHandler(const CButtonHandler&) = default;
    CButtonHandler& operator=(const CButtonHandler&) = default;

    // Runs the command of the button id; the answer is the handler's own (0: nothing done).
    virtual int OnButton(int id);
};
