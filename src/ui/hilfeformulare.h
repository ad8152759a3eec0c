#pragma once

#include <QDialog>
#include <functional>

class QTextEdit;
class QPushButton;
class QCalendarWidget;

namespace tolvex::ui {

// "ErsteSchritte": the text of Hilfe.rtf in the program folder, read-only and scrolling, at most
// 50000 characters; not modal. "Speichern" (hidden) writes the text back to the file.
class HilfeFormular : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxLength = 50000;
    HilfeFormular(const QString& programFolder, QWidget* parent = nullptr);
    QTextEdit* view() const { return m_view; }
    QPushButton* saveButton() const { return m_save; }
    bool save();

private:
    QString m_path;
    QTextEdit* m_view = nullptr;
    QPushButton* m_save = nullptr;
};

// "TOLVEX Lager 2 / Kalender": a month calendar with week numbers; not modal.
class KalenderFormular : public QDialog {
    Q_OBJECT
public:
    explicit KalenderFormular(QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar = nullptr;
};

// The about box: the program's name and version.
void showAbout(QWidget* parent);

// "Handbuch": the manual TolvexLager2V10_5.pdf of the program folder, handed to the desktop;
// without the file message 38, when the desktop cannot open it message 37.
inline constexpr char ManualFile[] = "TolvexLager2V10_5.pdf";
void openManual(QWidget* parent, const QString& programFolder,
                const std::function<bool(const QString&)>& open = {});

} // namespace tolvex::ui
