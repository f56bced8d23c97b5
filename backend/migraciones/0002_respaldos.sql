-- Cloud backup: one row per user, written and read only by its owner.
create table public.respaldos (
  usuario_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  datos jsonb not null check (octet_length(datos::text) <= 1048576),
  pc text check (pc is null or char_length(pc) <= 200),
  actualizado timestamptz not null default now()
);

alter table public.respaldos enable row level security;
alter table public.respaldos force row level security;
revoke all on public.respaldos from public, anon, authenticated;
grant select, insert, update, delete on public.respaldos to authenticated;
create policy respaldos_leer on public.respaldos
  for select to authenticated using (usuario_id = auth.uid());
create policy respaldos_crear on public.respaldos
  for insert to authenticated with check (usuario_id = auth.uid());
create policy respaldos_cambiar on public.respaldos
  for update to authenticated using (usuario_id = auth.uid()) with check (usuario_id = auth.uid());
create policy respaldos_borrar on public.respaldos
  for delete to authenticated using (usuario_id = auth.uid());
