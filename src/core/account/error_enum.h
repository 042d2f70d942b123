#pragma once

#include <QList>
#include <QString>
#include <optional>

// A row of the user server's table of status codes, used to describe failed answers in the log.
struct ErrorEnum
{
    int status;
    QString msg;

    // Every row, in the server's order.
    static const QList<ErrorEnum>& values();
    // The first row with the status, or none.
    static std::optional<ErrorEnum> of(int status);

    // "ErrorEnum(status: 20000, msg: 用户未登录)".
    QString toString() const;
};
