#pragma once

// What a committed change touched, and the session's announcement of it. Windows listen and
// re-read what they show; nothing is announced before the commit, and a rolled-back change is
// never announced.

#include <QObject>
#include <QSet>
#include <QString>

namespace tolvex::app {

struct ChangeSet {
    QSet<QString> articles; // article numbers whose row, stock or location rows changed
    bool locations = false; // rows of Lagerorte (stock per location)
    bool journals = false;  // Eingang, Ausgang, Umbuch
    bool serials = false;   // Seriennummern, Seriennummern_alt

    bool isEmpty() const { return articles.isEmpty() && !locations && !journals && !serials; }
    void merge(const ChangeSet& other);
};

class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Announces `change` (nothing when it is empty). Called after the commit.
    void announce(const ChangeSet& change);

    // While a Batch lives, announcements are collected and made once, merged, when the outermost
    // Batch ends (a list of a thousand lines, each committed alone, is re-read by the windows once).
    class Batch {
    public:
        explicit Batch(ChangeNotifier* notifier);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ChangeNotifier* m_notifier;
    };

signals:
    void changed(const tolvex::app::ChangeSet& change);

private:
    int m_batches = 0;
    ChangeSet m_pending;
};

} // namespace tolvex::app

Q_DECLARE_METATYPE(tolvex::app::ChangeSet)
