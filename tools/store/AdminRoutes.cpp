/*
 * Answers the staff console's requests by working on one StaffDesk that the routes share. A
 * request first passes the wrapper from staffOnly, which checks the staff token, then the account,
 * then a POST's body, and hands the handler a bundle of references. The handler checks its own
 * fields, asks the desk to look up or change something, and turns the result into JSON. Searches
 * and successful changes go into the desk's log just before the reply, while refused requests
 * return earlier and leave no entry. Plain listings are not logged.
 */
#include "tools/store/AdminRoutes.h"

#include "tools/store/AuthRoutes.h"
#include "tools/store/DemoAccount.h"
#include "tools/store/DemoData.h"
#include "tools/store/JsonBuild.h"
#include "tools/store/Replies.h"

namespace velm::store
{
namespace
{
// The limits are compared with std::string sizes, so they count UTF-8 bytes; the search text is
// measured after trimming.
constexpr size_t shortestSearch = 2;
constexpr size_t longestSearch = 100;
constexpr size_t longestAddress = 254;

// What a handler gets to work with. It holds references only, to locals and captures of the
// staffOnly wrapper, so it is good for the length of the handler call and must not be stored. The
// desk is not const, so a handler can change it through a const Request.
struct Request
{
    StaffDesk& desk;
    const std::string& actor; ///< the staff member's e-mail address
    const juce::var& body;    ///< a POST's JSON object; void for a GET
    const httplib::Request& http;
    const juce::File& installers; ///< the store's installers folder
};

using StaffHandler = void (*) (const Request&, httplib::Response&);

std::string jsonText (const juce::var& value)
{
    // The second argument puts the whole JSON text on one line.
    return juce::JSON::toString (value, true).toStdString();
}

// Reads a text member without failing: a body that is no object, a missing member and a member of
// another type, such as a number, all give an empty string. Callers therefore need no type check,
// but can't tell "missing" from "empty".
std::string textMember (const juce::var& object, const char* name)
{
    auto value = object.getDynamicObject() != nullptr ? object[name] : juce::var();
    return value.isString() ? value.toString().trim().toStdString() : std::string();
}

juce::var strings (const std::vector<std::string>& texts)
{
    juce::Array<juce::var> list;

    for (auto& text : texts)
        list.add (juce::String (text));

    return list;
}

// Nests the orders inside the customer, so the console gets both with one request. An order's
// total is passed on as the desk's text, not as a JSON number.
juce::var customerJson (const DeskCustomer& customer)
{
    juce::Array<juce::var> orders;

    for (auto& order : customer.orders)
        orders.add (jsonObject ({ { "id", juce::String (order.id) },
                                  { "date", order.date },
                                  { "total", juce::String (order.total) },
                                  { "items", strings (order.items) } }));

    return jsonObject ({ { "id", juce::String (customer.id) },
                         { "name", juce::String (customer.name) },
                         { "email", juce::String (customer.email) },
                         { "orders", orders } });
}

juce::var betaJson (const DeskBeta& beta)
{
    return jsonObject ({ { "slug", juce::String (beta.slug) },
                         { "name", juce::String (beta.name) },
                         { "version", juce::String (beta.version) },
                         { "open", beta.open },
                         { "testers", strings (beta.testers) } });
}

// One "@", something on both sides, a dot inside the domain, nothing that is not printable.
bool isEmailAddress (const std::string& text)
{
    auto at = text.find ('@');

    if (text.empty() || text.size() > longestAddress || at == 0 || at == std::string::npos ||
        text.find ('@', at + 1) != std::string::npos)
        return false;

    for (auto c : text)
        if ((unsigned char) c <= ' ' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';')
            return false;

    auto domain = text.substr (at + 1);
    auto dot = domain.find ('.');
    return dot != std::string::npos && dot != 0 && domain.back() != '.';
}

// Wraps a handler in the checks that the staff routes have in common, so the handlers themselves
// hold no access test. The returned lambda keeps its own shared_ptr, which keeps the desk alive as
// long as the route exists.
Handler staffOnly (std::shared_ptr<StaffDesk> desk, juce::File installers, StaffHandler handle)
{
    return [desk, installers, handle] (const httplib::Request& request, httplib::Response& response)
    {
        auto check = TokenRegistry::shared().checkStaffToken (request.get_header_value (accessTokenHeader));

        // An expired token gets its own code, so that a client can tell an ended unlock from a
        // console that was never unlocked. This test has to come before the general one below,
        // which would also catch it.
        if (check.check == TokenCheck::expired)
            return siteError (response, 401, "orvo_velm_staff_expired",
                              "The staff unlock has ended. Unlock the console again.");

        if (check.check != TokenCheck::valid)
            return siteError (response, 401, "orvo_velm_staff_locked", "The staff console is locked. Unlock it first.");

        // Staff membership is looked up again on each request, so a valid token alone is not
        // enough if the account is not staff.
        if (! demo::isStaff (check.account))
            return siteError (response, 403, "orvo_velm_not_staff", "This account has no staff access.");

        // Stays void for a GET; the GET handlers take their input from the query or need none.
        juce::var body;

        if (request.method == "POST")
        {
            body = juce::JSON::parse (juce::String::fromUTF8 (request.body.data(), (int) request.body.size()));

            // Text that does not parse gives a void value and a JSON array gives no object either,
            // so both end here with 400. A POST handler can rely on the body being an object,
            // though not on its members.
            if (body.getDynamicObject() == nullptr)
                return siteError (response, 400, "invalid_request", "The request is not valid.");
        }

        // The address is kept in a local because the Request refers to it during the call.
        auto actor = demo::emailOf (check.account);
        handle ({ *desk, actor, body, request, installers }, response);
    };
}

void findCustomers (const Request& request, httplib::Response& response)
{
    auto query = juce::String (request.http.get_param_value ("search")).trim().toStdString();

    // Checked before the desk is asked, so a refused search neither runs nor appears in the log.
    if (query.size() < shortestSearch || query.size() > longestSearch)
        return siteError (response, 400, "orvo_velm_search_length",
                          "Type two to a hundred characters of a name or an e-mail address.");

    juce::Array<juce::var> found;

    for (auto& customer : request.desk.findCustomers (query))
        found.add (customerJson (customer));

    // Logged even when nobody was found: the entry records that a search was made, not its result.
    request.desk.record (request.actor, "customers.search", "Searched the customers for \"" + query + "\"");
    reply::json (response, 200, jsonText (jsonObject ({ { "customers", found } })));
}

void resendOrder (const Request& request, httplib::Response& response)
{
    auto order = textMember (request.body, "order");
    auto recipient = request.desk.recipientOf (order);

    // Returning here keeps an order without a recipient out of the log and guards the dereferences
    // of recipient below.
    if (! recipient.has_value())
        return siteError (response, 404, "orvo_velm_unknown_order", "There is no order " + order + ".");

    request.desk.record (request.actor, "order.resend", "Re-sent the e-mail of order " + order + " to " + *recipient);
    reply::json (response, 200,
                 jsonText (jsonObject (
                     { { "sent", true }, { "order", juce::String (order) }, { "email", juce::String (*recipient) } })));
}

void listBetas (const Request& request, httplib::Response& response)
{
    juce::Array<juce::var> list;

    for (auto& beta : request.desk.betas())
        list.add (betaJson (beta));

    reply::json (response, 200, jsonText (jsonObject ({ { "betas", list } })));
}

void setBetaOpen (const Request& request, httplib::Response& response)
{
    auto open = request.body["open"];

    // Only a real JSON boolean counts. A missing member, 1 or the text "true" gives 400; without
    // this test the conversion below would read a missing "open" as false and ask the desk to
    // close the beta.
    if (! open.isBool())
        return siteError (response, 400, "invalid_request", "Say whether the beta is to be open.");

    auto changed = request.desk.setOpen (textMember (request.body, "slug"), (bool) open);

    if (! changed.has_value())
        return siteError (response, 404, "orvo_velm_unknown_beta", "There is no such beta build.");

    // The action and its wording follow the state in the beta that the desk returned, not the
    // value in the request.
    request.desk.record (request.actor, changed->open ? "beta.open" : "beta.close",
                         (changed->open ? "Opened the beta of " : "Closed the beta of ") + changed->name);
    reply::json (response, 200, jsonText (jsonObject ({ { "beta", betaJson (*changed) } })));
}

// Adding and removing differ in the desk call, the wording and the answer to a change without
// effect, so both share this body, with adding choosing the side.
void changeTester (const Request& request, httplib::Response& response, bool adding)
{
    auto& desk = request.desk;
    auto slug = textMember (request.body, "slug");
    auto email = textMember (request.body, "email");

    if (! isEmailAddress (email))
        return siteError (response, 400, "orvo_velm_invalid_email", "That is not an e-mail address.");

    auto outcome = adding ? desk.addTester (slug, email) : desk.removeTester (slug, email);
    // Fetched after the change, so that the reply is built from a beta read once the desk has
    // dealt with the request. It is a second lookup with a result of its own, which is why the
    // next test checks both before beta is dereferenced.
    auto beta = desk.beta (slug);

    if (outcome == StaffDesk::TesterChange::unknownBeta || ! beta.has_value())
        return siteError (response, 404, "orvo_velm_unknown_beta", "There is no such beta build.");

    // Nothing was changed, so nothing is logged. Adding a tester who is already there is a
    // conflict, 409; removing one who is not there is 404.
    if (outcome == StaffDesk::TesterChange::unchanged)
        return adding
                   ? siteError (response, 409, "orvo_velm_already_tester",
                                email + " is already testing " + beta->name + ".")
                   : siteError (response, 404, "orvo_velm_not_tester", email + " is not testing " + beta->name + ".");

    desk.record (request.actor, adding ? "beta.tester.add" : "beta.tester.remove",
                 adding ? "Added " + email + " to the testers of " + beta->name
                        : "Removed " + email + " from the testers of " + beta->name);
    reply::json (response, 200, jsonText (jsonObject ({ { "beta", betaJson (*beta) } })));
}

void addTester (const Request& request, httplib::Response& response)
{
    changeTester (request, response, true);
}

void removeTester (const Request& request, httplib::Response& response)
{
    changeTester (request, response, false);
}

// Compares the expected builds with the folder's present contents. It tests only that the files
// exist and does not open them. The body must be a JSON object, as for the other POST routes, but
// its members are not used.
void rereadInstallers (const Request& request, httplib::Response& response)
{
    int found = 0;
    juce::StringArray missing;
    auto all = demo::builds();

    for (auto& build : all)
    {
        // The file is looked up by its file name but reported missing by the build's name, which
        // is what staff can recognise.
        if (request.installers.getChildFile (juce::String (build.filename)).existsAsFile())
            ++found;
        else
            missing.add (juce::String (build.name));
    }

    // With three builds and one file absent this reads "2 of 3 found", and the reply holds checked
    // 3, found 2 and one name in missing.
    auto summary =
        "Re-read the installers: " + std::to_string (found) + " of " + std::to_string (all.size()) + " found";
    request.desk.record (request.actor, "installers.reread", summary);
    reply::json (response, 200,
                 jsonText (jsonObject (
                     { { "checked", (int) all.size() }, { "found", found }, { "missing", juce::var (missing) } })));
}

void listActivity (const Request& request, httplib::Response& response)
{
    juce::Array<juce::var> entries;

    // Entries keep the order in which the desk returns them; nothing is sorted here.
    for (auto& entry : request.desk.activity())
        entries.add (jsonObject ({ { "time", entry.time },
                                   { "actor", juce::String (entry.actor) },
                                   { "action", juce::String (entry.action) },
                                   { "summary", juce::String (entry.summary) } }));

    reply::json (response, 200, jsonText (jsonObject ({ { "entries", entries } })));
}
} // namespace

void addAdminRoutes (Store& store, std::shared_ptr<StaffDesk> desk)
{
    // A new route is one more row. Its handler needs no token check, because the loop below wraps
    // each row in staffOnly.
    const std::tuple<const char*, const char*, StaffHandler> routes[] = {
        { "GET", "/admin/customers", findCustomers },
        { "POST", "/admin/orders/resend", resendOrder },
        { "GET", "/admin/betas", listBetas },
        { "POST", "/admin/betas/state", setBetaOpen },
        { "POST", "/admin/betas/testers/add", addTester },
        { "POST", "/admin/betas/testers/remove", removeTester },
        { "POST", "/admin/installers/reread", rereadInstallers },
        { "GET", "/admin/activity", listActivity },
    };

    // The path is worked out once, when the routes are added, and copied into the wrappers; the
    // folder's contents are looked at per request.
    auto installers = juce::File (juce::String (store.home())).getChildFile ("installers");

    for (auto& [method, path, handler] : routes)
        store.apiRoute (method, path, staffOnly (desk, installers, handler));
}
} // namespace velm::store
