#pragma once

namespace quillstead::devbackend {

class DevBackend;

// One registration function per backend area; DevBackend::registerRoutes calls each.
void registerHealthRoutes(DevBackend &backend);
void registerDiagnosticsRoutes(DevBackend &backend);
void registerInstanceRoutes(DevBackend &backend);
void registerChatRoutes(DevBackend &backend);
// Chat attachments: the file API and the object store behind its signed URLs.
void registerAttachmentRoutes(DevBackend &backend);
void registerAuthRoutes(DevBackend &backend);
// User settings, default-data seeding, team, referral and account status.
void registerAccountRoutes(DevBackend &backend);
// Scripted answers ahead of the team, account status and referral routes.
void registerTeamScriptRoutes(DevBackend &backend);
// Provider token minting, Gmail modify, Linear issues, custom connections and scheduled jobs.
void registerIntegrationRoutes(DevBackend &backend);
// The organisation policy and send API below the billing base.
void registerBillingRoutes(DevBackend &backend);
// The chat API's send and money-action approval.
void registerSendRoutes(DevBackend &backend);
// The Gmail API on the provider host.
void registerGmailRoutes(DevBackend &backend);
// The booking page's view below the contacts base.
void registerBookingRoutes(DevBackend &backend);
// "GET /__dev/requests": the requests answered so far, as JSON [{method, path, query, body}], for a
// test driving the built application from outside. Its own reads are not recorded.
inline constexpr char kRecordPath[] = "/__dev/requests";
void registerRecordRoutes(DevBackend &backend);

} // namespace quillstead::devbackend
