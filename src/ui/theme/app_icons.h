#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPixmap>

class QPainter;
class QRectF;

namespace AppIcons {
Q_NAMESPACE

// The app's own line icons: SVG documents on a 24-unit grid among the resources, each in a file
// named after its value, so they scale crisply at any size and take any colour.
enum class AppIcon {
    Add,
    AddLink,
    Analytics,
    Attachment,
    Back,
    Backspace,
    Bug,
    Camera,
    CameraOff,
    Check,
    CheckCircle,
    ChevronDown,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    Clipboard,
    Close,
    Cloud,
    CloudUpload,
    Copy,
    Delete,
    Devices,
    Dice,
    Download,
    DragHandle,
    Edit,
    ErrorOutline,
    Fingerprint,
    Folder,
    Forward,
    Help,
    Image,
    Info,
    Key,
    Keypad,
    Language,
    Link,
    LinkOff,
    Lock,
    LockFilled,
    LockOpen,
    Login,
    Logout,
    Mail,
    MoreVertical,
    Notifications,
    Person,
    PhoneLock,
    Pin,
    QrCode,
    QrScanner,
    RadioButton,
    Refresh,
    Search,
    SearchOff,
    Settings,
    Shield,
    ShieldCheck,
    ShieldFilled,
    Sparkle,
    Stop,
    Storage,
    Sync,
    Timer,
    TrendingUp,
    Upload,
    Visibility,
    VisibilityOff,
    Warning,
    Wifi,
};
Q_ENUM_NS(AppIcon)

// An icon in the given colour; its disabled mode fades the colour as text does. Icons that point
// along the reading direction are mirrored when the application runs right to left.
QIcon icon(AppIcon icon, const QColor& color);
void paint(QPainter* painter, const QRectF& target, AppIcon icon, const QColor& color);
bool pointsAlongReadingDirection(AppIcon icon);

// An icon centred on a filled circle whose top-left corner is at the painter's origin: the look
// of brand marks and of the badges over empty states and the lock screen.
struct Badge
{
    AppIcon icon;
    int diameter;
    int iconSize;
    QColor fill;
    QColor iconColor;
};
void paintBadge(QPainter* painter, const Badge& badge);
QPixmap badgePixmap(const Badge& badge, qreal devicePixelRatio);

} // namespace AppIcons

using AppIcon = AppIcons::AppIcon;
