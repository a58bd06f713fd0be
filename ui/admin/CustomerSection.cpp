/*
 * Finds customers by e-mail address or name and lists their orders, each with a chip that sends
 * its e-mail again. A search runs from search() through the actions to show(), which fills found
 * and makes the chips; resend() leaves the list as it is. The chips form one flat list, so show(),
 * layoutContent() and paintContent() have to walk the customers and their orders in the same
 * sequence. The search field exists only while the section is visible, so code that uses it checks
 * for null.
 */
#include "ui/admin/CustomerSection.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
namespace
{
constexpr int gapBelowSearch = 18;
constexpr int customerHeight = 42;
constexpr int orderHeight = 34;
constexpr int noOrdersHeight = 26;
constexpr int dividerGap = 12;
constexpr int numberWidth = 58;
constexpr int dateWidth = 96;
constexpr int totalWidth = 76;
constexpr int chipGap = 14;

// Three orders take 42 + 3 * 34 = 144; a customer without orders takes 42 + 26 = 68, the 26 being
// the line that says so.
int customerBlockHeight (const StaffCustomer& customer)
{
    return customerHeight + (customer.orders.empty() ? noOrdersHeight : (int) customer.orders.size() * orderHeight);
}

juce::String matchesText (size_t count, const juce::String& query)
{
    auto quoted = "\"" + query + "\"";

    if (count == 0)
        return "No customer matches " + quoted + ".";

    return count == 1 ? "1 customer matches " + quoted + "."
                      : juce::String ((int) count) + " customers match " + quoted + ".";
}
} // namespace

CustomerSection::CustomerSection (AdminActions& actionsToUse) : AdminSection (actionsToUse, "Customers")
{
    searchButton.onClick = [this] { search(); };
    addAndMakeVisible (searchButton);
    clear();
}

void CustomerSection::visibilityChanged()
{
    if (isVisible() == (field != nullptr))
        return;

    if (isVisible())
    {
        field = std::make_unique<AdminTextField> ("E-mail address or name");
        field->onReturn = [this] { search(); };
        addAndMakeVisible (*field);
        // The new field has no bounds until a layout, and showing a component does not by itself
        // cause one.
        resized();
    }
    else
    {
        field = nullptr;
    }
}

CustomerSection::~CustomerSection() = default;

void CustomerSection::clear()
{
    found.clear();
    resendChips.clear();
    if (field != nullptr)
        field->setText ({});
    busy = false;
    setBusy (false);
    setStatus ("Find a customer by e-mail address or name to see their orders.");
}

void CustomerSection::setBusy (bool isBusy)
{
    busy = isBusy;
    searchButton.setEnabled (! isBusy);
}

void CustomerSection::search()
{
    // The button is disabled during a search, but Return in the field still comes here.
    if (busy)
        return;

    auto query = field != nullptr ? field->getText().trim() : juce::String();

    if (! staff::isSearchable (query))
        return setStatus ("Type at least two characters of an e-mail address or a name.", true);

    setBusy (true);
    setStatus ("Looking for \"" + query + "\".");
    // The query travels with the request, so the result is described by what was searched, not by
    // what the field holds by then.
    actions.read (staff::findCustomers (query), *this, [this, query] (const ApiResult& result) { show (query, result); });
}

void CustomerSection::show (const juce::String& query, const ApiResult& result)
{
    // Comes before the failure check, or a failed search would leave the button disabled. In that
    // case the previous customers stay listed.
    setBusy (false);

    if (! result.succeeded())
        return setStatus (staff::failureText (result, "The search did not work. Try again in a moment."), true);

    found = parseStaffCustomers (result.json);
    resendChips.clear();

    // A customer with two orders followed by one with a single order gives chips 0 and 1 to the
    // first and chip 2 to the second. A customer without orders adds none.
    for (auto& customer : found)
    {
        for (auto& order : customer.orders)
        {
            auto chip = std::make_unique<RowChip>();
            chip->setText ("Re-send e-mail");
            chip->onClick = [this, customer, order] { resend (customer, order); };
            addAndMakeVisible (*chip);
            resendChips.push_back (std::move (chip));
        }
    }

    setStatus (matchesText (found.size(), query));
}

void CustomerSection::resend (const StaffCustomer& customer, const StaffOrder& order)
{
    // A running search may be about to replace the list, so the chips do nothing until it ends.
    if (busy)
        return;

    auto action = staff::resendOrderEmail (customer, order);

    actions.change (action, *this, [this, action] (const ApiResult& result)
    {
        if (result.succeeded())
            setStatus (action.doneText);
        else
            setStatus (staff::failureText (result, "The e-mail could not be sent. Try again in a moment."), true);
    });
}

int CustomerSection::contentHeight (int) const
{
    auto height = adminLook::fieldHeight;

    // Without results only the search row counts, with no gap below it.
    if (found.empty())
        return height;

    height += gapBelowSearch;

    // Each customer after the first adds a divider of 12 + 1 + 12 = 25, so blocks of 144 and 68
    // take 237 together.
    for (size_t i = 0; i < found.size(); ++i)
        height += (i > 0 ? 2 * dividerGap + 1 : 0) + customerBlockHeight (found[i]);

    return height;
}

void CustomerSection::layoutContent (juce::Rectangle<int> content)
{
    auto searchRow = content.removeFromTop (adminLook::fieldHeight);
    searchButton.setBounds (searchRow.removeFromRight (searchButton.idealWidth() + 12));
    if (field != nullptr)
        field->setBounds (searchRow.withTrimmedRight (10));

    // The search row has already been cut from content, so only the gap is added; paintContent()
    // gets the whole area and adds both.
    auto y = content.getY() + gapBelowSearch;
    size_t chip = 0;

    for (size_t i = 0; i < found.size(); ++i)
    {
        y += (i > 0 ? 2 * dividerGap + 1 : 0) + customerHeight;

        for (size_t o = 0; o < found[i].orders.size() && chip < resendChips.size(); ++o, ++chip)
        {
            auto& button = *resendChips[chip];
            auto width = (int) textWidth (uiFont (11.5f, FontWeight::SemiBold, 0.0f), button.getText()) + 32;
            button.setBounds (content.getRight() - width, y + (orderHeight - adminLook::chipHeight) / 2, width,
                              adminLook::chipHeight);
            y += orderHeight;
        }

        if (found[i].orders.empty())
            y += noOrdersHeight;
    }
}

void CustomerSection::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    auto y = (float) (content.getY() + adminLook::fieldHeight + gapBelowSearch);
    auto left = (float) content.getX();
    auto width = (float) content.getWidth();
    size_t chip = 0;

    for (size_t i = 0; i < found.size(); ++i)
    {
        auto& customer = found[i];

        if (i > 0)
        {
            g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
            g.fillRect (left, y + (float) dividerGap, width, 1.0f);
            y += (float) (2 * dividerGap + 1);
        }

        g.setColour (Palette::inkStrong);
        g.setFont (adminLook::nameFont());
        // Without a name the address stands in for it and then appears on both lines.
        g.drawText (customer.name.isNotEmpty() ? customer.name : customer.email, juce::Rectangle<float> (left, y, width, 20.0f),
                    juce::Justification::centredLeft, true);
        g.setColour (inkAlpha (0.7f));
        g.setFont (adminLook::bodyFont());
        g.drawText (customer.email, juce::Rectangle<float> (left, y + 20.0f, width, 18.0f), juce::Justification::centredLeft,
                    true);
        y += (float) customerHeight;

        if (customer.orders.empty())
        {
            g.setColour (inkAlpha (0.55f));
            // Uses the body font still set from the address line above.
            g.drawText ("No orders yet.", juce::Rectangle<float> (left, y, width, (float) noOrdersHeight),
                        juce::Justification::centredLeft, true);
            y += (float) noOrdersHeight;
        }

        for (auto& order : customer.orders)
        {
            // Steps through the chips as layoutContent() does. The order's text ends 14 before its
            // chip.
            auto chipLeft = chip < resendChips.size() ? (float) resendChips[chip++]->getX() : left + width;
            juce::Rectangle<float> row (left, y, juce::jmax (chipLeft - left - (float) chipGap, 0.0f), (float) orderHeight);

            g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x0f));
            g.fillRoundedRectangle (juce::Rectangle<float> (left, y + 3.0f, width, (float) orderHeight - 6.0f), 8.0f);

            auto text = row.reduced (10.0f, 0.0f);
            g.setColour (Palette::inkStrong);
            g.setFont (adminLook::strongRowFont());
            // Number and date are cut from the left and the total from the right, and the items
            // get what remains. A row of 500 has 480 for text; taking off 58, 96 and 76 leaves
            // 250, less 10 to keep the items clear of the total.
            g.drawText ("#" + order.id, text.removeFromLeft ((float) numberWidth), juce::Justification::centredLeft, true);
            g.setColour (inkAlpha (0.6f));
            g.setFont (adminLook::metaFont());
            g.drawText (adminLook::dateText (order.date), text.removeFromLeft ((float) dateWidth),
                        juce::Justification::centredLeft, true);
            g.setColour (Palette::ink);
            g.setFont (adminLook::strongRowFont());
            g.drawText (order.total, text.removeFromRight ((float) totalWidth), juce::Justification::centredRight, true);
            g.setColour (inkAlpha (0.85f));
            g.setFont (adminLook::rowFont());
            g.drawText (order.items.joinIntoString (", "), text.withTrimmedRight (10.0f), juce::Justification::centredLeft,
                        true);
            y += (float) orderHeight;
        }
    }
}
} // namespace velm::ui
