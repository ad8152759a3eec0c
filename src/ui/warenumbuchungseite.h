#pragma once

#include "buchungsseite.h"
#include "locations/choicelist.h"
#include "movements/transfer.h"

namespace tolvex::ui {

// The tab "Warenumbuchung": source and target location lists (built only while the article has
// stock), the transfer journal; a failed transfer keeps the entries.
class WarenumbuchungSeite : public BuchungsSeite {
    Q_OBJECT
public:
    WarenumbuchungSeite(app::Session& session, ArticleSource article, QWidget* parent = nullptr);

protected:
    void buildLists() override;
    void preset() override;
    movements::Result book() override;
    QWidget* fieldWidget(movements::Field field, int index) const override;
    void clearOwnFields() override;
    bool clearAfterFailure() const override { return false; }
    movements::Result saveAsTemplate() override;
    movements::TemplateLists currentLists() const override;
    void chooseEntries(const movements::TemplateFill& fill) override;

private:
    movements::TransferInput input() const;
    // Puts the targets into m_nach without the chosen source.
    void showTargets();
    QComboBox* m_von = nullptr;
    QComboBox* m_nach = nullptr;
    locations::LocationChoiceModel* m_ziele = nullptr; // the list of m_nach
    locations::ChoiceList m_alleZiele;                 // every target as read, the source included
};

} // namespace tolvex::ui
