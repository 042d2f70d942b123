/*
 * Holds the user server's table of status codes and looks rows up by status to describe failed
 * answers in the log. The table is built once, on the first call to values, and the lookup scans
 * it from the top, so the first row with a status wins. The rows of other services share one
 * placeholder text and keep their place in the order.
 */
#include "core/account/error_enum.h"

namespace {

// The rows of the server's other services keep their place; nothing here shows or acts on them.
const QString kOtherService = QStringLiteral("status of another service");

} // namespace

const QList<ErrorEnum>& ErrorEnum::values()
{
    // A function-local static is built on the first call, and C++11 makes that first
    // initialisation thread-safe. The list then lives for the rest of the program, and every
    // caller gets a reference to that one list.
    static const QList<ErrorEnum> rows = {
        {200, QStringLiteral("success")},
        {400, QStringLiteral("错误请求，参数错误！")},
        {404, QStringLiteral("数据不存在！")},
        {406, QStringLiteral("错误请求，内容非法！")},
        {500, QStringLiteral("系统错误")},
        {10000, kOtherService},
        {10001, kOtherService},
        {10002, kOtherService},
        {10003, QStringLiteral("数据已经存在！")},
        {10004, kOtherService},
        {11000, kOtherService},
        {11001, kOtherService},
        {11002, kOtherService},
        {20000, QStringLiteral("用户未登录")},
        {20001, QStringLiteral("用户名和/或密码不正确！")},
        {20002, QStringLiteral("用户token过期！")},
        {20003, QStringLiteral("用户名称为空！")},
        {20004, QStringLiteral("用户名已占用！")},
        {20005, QStringLiteral("用户名和/或密码不正确！")},
        {20006, QStringLiteral("用户验证码错误！")},
        {20007, QStringLiteral("用户两次密码输入不一致！")},
        {20008, QStringLiteral("密码长度大于或等于8，小于64！")},
        {20009, QStringLiteral("用户验证码不存在！")},
        {20010, QStringLiteral("用户验证码已经过期！")},
        {20011, QStringLiteral("密码长度大于或等于6，小于64！")},
        {20012,
         QStringLiteral("用户密码不是强密码，强密码必须包含数字，大小写字母以及特殊字符组成，长度不小于8个字符。")},
        {20013, QStringLiteral("用户账号由于异常操作，已冻结！")},
        {20014, QStringLiteral("用户账号已经注销，不能再注册！")},
        {20015, QStringLiteral("用户连续登录失败5次，账号被锁定，请明天再试！")},
        {20016, QStringLiteral("用户尝试用相同密码登录多次，请明天再试！")},
        {20017, QStringLiteral("用户不存在！")},
        {20018, kOtherService},
        {20019, kOtherService},
        {20020, QStringLiteral("用户重置密码，验证码错误次数过多，账号被锁定，明天再试！")},
        {20021, QStringLiteral("Old password is incorrect")},
        {20022, QStringLiteral("New password cannot be same as old password")},
        {20023, QStringLiteral("Too many password change failures")},
        {30000, QStringLiteral("用户点击过快！")},
        {40000, kOtherService},
        {40001, kOtherService},
        {40002, kOtherService},
    };
    return rows;
}

std::optional<ErrorEnum> ErrorEnum::of(int status)
{
    // A linear scan in table order. A status the table lacks, such as 20024 or a negative number,
    // goes through every row and gives none.
    for (const ErrorEnum& row : values()) {
        if (row.status == status)
            return row;
    }
    return std::nullopt;
}

QString ErrorEnum::toString() const
{
    // For status 10000 this gives "ErrorEnum(status: 10000, msg: status of another service)". The
    // two-argument arg fills %1 and %2 in a single pass, so a message that itself holds "%2" is
    // not substituted a second time.
    return QStringLiteral("ErrorEnum(status: %1, msg: %2)").arg(QString::number(status), msg);
}
