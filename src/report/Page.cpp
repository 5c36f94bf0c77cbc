#include "report/Page.h"

int CVQPage::Draw(int) {
    return 0;
}
